/*
 * Compares a folder with its checksum lists and reports files that are new, gone or moved.
 * RunEnded sorts the finished rows into m_new and m_missing, then either concludes at once or
 * prepares a second BatchRun, which the owner starts and closes through FollowUpEnded. That run
 * walks the folder for unlisted files, or reads new files again for digests the first run lacked.
 * Conclude pairs the two vectors by digest. Row numbers tie it together: the run's rows come
 * first, added ones follow in m_added's order, so m_added and AuditChanges::added must grow in
 * step.
 */
#include "workflow/FolderAudit.h"

#include <optional>

#include "workflow/BatchSource.h"
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListFormat.h"
#include "workflow/ListedDigests.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>

namespace {

std::string BaseName(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// A name a list at the top may give a file below it: relative, without ".."
// or "." steps beyond a leading "./".
bool NamesBelow(std::string_view name) {
    if (name.empty() || name.front() == '/')
        return false;
    std::size_t start = 0;
    // Runs while start equals the size too, so that a trailing slash is seen: "dir/" gives "dir",
    // then an empty part at 4, and is refused. Without a trailing slash, start ends at size + 1
    // and the loop stops.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos)
            end = name.size();
        const std::string_view part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

// The root is joined without a second slash. Paths are compared as plain strings against those of
// the walk, so "//a" would not equal "/a".
std::string Join(const std::string& folder, const std::string& name) {
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// A result whose verdict came from lists the audit does not go by: the row
// is new, with the values read.
bool BecomesNew(BatchVerdict verdict) {
    switch (verdict) {
    case BatchVerdict::None:
    case BatchVerdict::Match:
    case BatchVerdict::Mismatch:
    case BatchVerdict::Disputed:
    case BatchVerdict::Unsupported:
    case BatchVerdict::BadSignature:
        return true;
    case BatchVerdict::Missing:
    case BatchVerdict::Unreadable:
    case BatchVerdict::NotRegular:
    case BatchVerdict::Changed:
    case BatchVerdict::Outside:
    case BatchVerdict::New:
    case BatchVerdict::Moved:
    case BatchVerdict::MovedAway:
        return false;
    }
    // Reached only by a value outside the enumerators; there is no default case, so a compiler can
    // warn when a verdict is added and not sorted here.
    return false;
}

// The column of the algorithm of `kind` among the batch's, if any.
std::optional<std::size_t> ColumnOf(const BatchAlgorithms& algorithms, DigestKind kind) {
    for (std::size_t column = 0; column < algorithms.size(); ++column)
        if (algorithms[column] && algorithms[column]->row == kind.row &&
            algorithms[column]->index == kind.index)
            return column;
    return std::nullopt;
}

bool Computes(const BatchAlgorithms& algorithms, DigestKind kind) {
    return ColumnOf(algorithms, kind).has_value();
}

// Keeps the row number and the digests read, which Conclude still needs, and drops what a list
// said about the file.
void MakeNew(BatchResult& result) {
    result.verdict = BatchVerdict::New;
    result.listName.clear();
    result.listedHex.clear();
    result.listedCandidates.clear();
    result.unsupported.clear();
    result.matchedKind.reset();
}

} // namespace

std::string DigestOf(const BatchResult& result, const BatchAlgorithms& algorithms,
                     DigestKind kind) {
    const std::optional<std::size_t> column = ColumnOf(algorithms, kind);
    // A result may hold fewer digests than there are columns; that reads as not computed, like an
    // algorithm without a column.
    if (!column || *column >= result.hex.size())
        return {};
    return result.hex[*column];
}

bool IsListOrSignature(const std::string& name, const std::unordered_set<std::string>& names) {
    const std::string base = BaseName(name);
    if (ChecksumListFormatOf(base))
        return true;
    for (const std::string_view suffix : {".gpg", ".sign", ".asc", ".sig", ".minisig"}) {
        // The name must be longer than the suffix, so a file called just ".asc" is no signature.
        if (base.size() <= suffix.size() || !base.ends_with(suffix))
            continue;
        // Cut from the whole name, not the base, because `names` holds paths below the folder:
        // "sub/a.iso.sig" is looked up as "sub/a.iso".
        const std::string stem = name.substr(0, name.size() - suffix.size());
        if (ChecksumListFormatOf(BaseName(stem)) || names.count(stem) > 0)
            return true;
    }
    return false;
}

std::vector<FolderAudit::Entry> FolderAudit::TopListEntries(const std::string& folder) {
    std::vector<Entry> entries;
    std::unordered_set<std::string> seen;
    for (const FolderLists::List& list : ReadFolderLists(folder).lists) {
        if (!list.read)
            continue;
        for (const ChecksumEntry& entry : ParseChecksumList(list.bytes, list.format)) {
            const std::string name(ListedFileName(entry.name));
            // The name is tested before it is inserted, and the first entry for a name wins across
            // all the lists; later ones are dropped even if their digest differs.
            if (!NamesBelow(name) || !seen.insert(name).second)
                continue;
            entries.push_back({name,
                               {FirstKindOf(entry).value_or(DigestKind{}), entry.hex,
                                entry.candidates, entry.unsupported},
                               list.name});
        }
    }
    return entries;
}

FolderAudit::FolderAudit(std::string folder, std::string listName)
    : m_folder(std::move(folder)), m_listName(std::move(listName)) {}

std::unique_ptr<FolderAudit> FolderAudit::OfFolder(const std::string& folder) {
    std::vector<Entry> entries = TopListEntries(folder);
    if (entries.empty())
        return nullptr;
    // The empty list name is what makes IsCheckedList false, and so sends RunEnded to
    // TakeFolderRows.
    std::unique_ptr<FolderAudit> audit(new FolderAudit(folder, {}));
    audit->m_entries = std::move(entries);
    return audit;
}

std::unique_ptr<FolderAudit> FolderAudit::OfCheckedList(const std::string& folder,
                                                        const std::string& listName) {
    return std::unique_ptr<FolderAudit>(new FolderAudit(folder, listName));
}

AuditChanges FolderAudit::RunEnded(const std::vector<AuditRow>& rows,
                                   const BatchAlgorithms& algorithms) {
    // Both members are set before the rows are taken: the Take functions look up columns in
    // m_algorithms, and m_rowCount, which stays at the run's count, is the base for numbering
    // added rows.
    m_algorithms = algorithms;
    m_rowCount = rows.size();
    if (IsCheckedList())
        TakeCheckedRows(rows);
    else
        TakeFolderRows(rows);
    // With more to read, the added rows come once it is read, with the rest.
    return m_followUp ? AuditChanges{} : Conclude();
}

void FolderAudit::TakeFolderRows(const std::vector<AuditRow>& rows) {
    // Holds every row's name, whatever its kind or state, so that a listed file with an unfinished
    // or failed row is not counted as gone.
    std::unordered_set<std::string> names;
    for (const AuditRow& row : rows)
        names.insert(row.item->name);
    for (const AuditRow& row : rows) {
        // Only a finished file on which no list gave a verdict is new.
        if (!row.result || row.item->kind != BatchItem::Kind::File ||
            row.result->verdict != BatchVerdict::None || IsListOrSignature(row.item->name, names))
            continue;
        NewRow added{*row.item, *row.result, {}};
        MakeNew(added.result);
        m_new.push_back(std::move(added));
    }
    for (const Entry& entry : m_entries) {
        if (names.count(entry.name) > 0)
            continue;
        BatchItem item;
        item.path = Join(m_folder, entry.name);
        item.name = entry.name;
        // A link the walk leaves out is no file gone.
        struct stat info {};
        // lstat looks at the link itself, so a link whose target is gone still counts as present.
        if (lstat(item.path.c_str(), &info) == 0)
            continue;
        item.expected = entry.expected;
        BatchResult result;
        result.verdict = BatchVerdict::Missing;
        result.listName = entry.listName;
        m_missing.push_back({entry.name, entry.expected, result, std::move(item)});
    }

    // The new files' digests of the gone entries' algorithms, where the
    // columns lack them: read again, one algorithm of each row.
    if (m_missing.empty() || m_new.empty())
        return;
    BatchAlgorithms wanted{};
    bool lacking = false;
    for (const MissingRow& missing : m_missing) {
        if (missing.expected.candidates.empty())
            continue;
        // Only the first candidate is made sure of, to keep the second read small; Conclude still
        // tries the others against whatever digests there are.
        const DigestKind kind = missing.expected.candidates.front();
        if (Computes(m_algorithms, kind))
            continue;
        // Several gone entries often share an algorithm; it gets one column, not one for each
        // entry.
        if (!Computes(wanted, kind)) {
            wanted.push_back(&SelectDigest(kind.row, kind.index));
            lacking = true;
        }
    }
    if (!lacking)
        return;
    // Built in m_new's order, one item each: row i of the follow-up is m_new[i], which
    // TakeReadDigests relies on.
    std::vector<BatchItem> items;
    for (const NewRow& row : m_new) {
        BatchItem item = row.item;
        item.listsBeside = nullptr; // only the digests are wanted
        items.push_back(std::move(item));
    }
    m_followUp = std::make_unique<BatchRun>(std::move(items), wanted);
    m_followUpWalks = false;
}

void FolderAudit::TakeCheckedRows(const std::vector<AuditRow>& rows) {
    // Shared with the filter given to the follow-up, which runs after this function has returned.
    auto listed = std::make_shared<std::unordered_set<std::string>>();
    for (const AuditRow& row : rows) {
        listed->insert(row.item->path);
        // No item is stored: the gone file already has a row in the run, and the copied result
        // carries its number, so Conclude adds none.
        if (row.result && row.result->verdict == BatchVerdict::Missing && row.item->expected)
            m_missing.push_back({row.item->name, *row.item->expected, *row.result, std::nullopt});
    }
    // The list does not name itself, so it is put in by hand to keep the walk from giving it a
    // row.
    listed->insert(Join(m_folder, m_listName));
    // Uses the run's own algorithms, so the walked results have the same columns and can be read
    // through m_algorithms.
    m_followUp = std::make_unique<BatchRun>(std::vector<std::string>{m_folder}, "/", m_algorithms);
    // On the walk's thread: what it holds is its own. Lists and signatures
    // are read all the same, and left out once every name is known.
    m_followUp->KeepRows([listed](const BatchItem& item) { return listed->count(item.path) == 0; });
    m_followUpWalks = true;
}

AuditChanges FolderAudit::FollowUpEnded() {
    if (!m_followUp)
        return {};
    // Belongs to m_followUp, as do the algorithms TakeReadDigests asks for, so the reset must wait
    // until the results are taken.
    FileBatch& batch = m_followUp->Batch();
    std::vector<BatchResult> results = batch.TakeFinished();
    AuditChanges changes;
    if (m_followUpWalks)
        TakeWalkedRows(batch, std::move(results), changes);
    else
        TakeReadDigests(results);
    m_followUp.reset();
    AuditChanges rest = Conclude();
    // Walked rows stay ahead of those Conclude adds, the order in which m_added numbered them.
    std::move(rest.added.begin(), rest.added.end(), std::back_inserter(changes.added));
    std::move(rest.results.begin(), rest.results.end(), std::back_inserter(changes.results));
    return changes;
}

std::vector<std::size_t> FolderAudit::AddWalkedItems(const FileBatch& batch,
                                                     AuditChanges& changes) {
    // All names are gathered before any is judged, since a signature may come before its file in
    // the walk. The list's own name is added because the walk's filter left it out.
    std::unordered_set<std::string> names{m_listName};
    for (std::size_t i = 0; i < batch.RowCount(); ++i)
        names.insert(batch.Item(i).name);
    std::vector<std::size_t> rowOf(batch.RowCount(), SIZE_MAX);
    for (std::size_t i = 0; i < batch.RowCount(); ++i) {
        const BatchItem& item = batch.Item(i);
        // An unreadable item keeps its row whatever its name, so that the failure is shown.
        if (item.kind != BatchItem::Kind::Unreadable && IsListOrSignature(item.name, names))
            continue;
        // Taken before the push, so the first added row follows the last one there is. With 5 rows
        // and a walk of a file, a list and a file, rowOf is 5, SIZE_MAX, 6.
        rowOf[i] = m_rowCount + m_added.size();
        changes.added.push_back(item);
        m_added.push_back(item);
    }
    return rowOf;
}

void FolderAudit::TakeWalkedRows(const FileBatch& batch, std::vector<BatchResult> results,
                                 AuditChanges& changes) {
    const std::vector<std::size_t> rowOf = AddWalkedItems(batch, changes);
    // Conclude gives a gone entry to the first new file that fits, so sorting by row makes the
    // pairing independent of the order in which files finished.
    std::sort(results.begin(), results.end(),
              [](const BatchResult& a, const BatchResult& b) { return a.row < b.row; });
    for (BatchResult& result : results) {
        // Kept aside because result.row is overwritten below, while batch.Item still needs the
        // walk's number.
        const std::size_t walked = result.row;
        if (walked >= rowOf.size() || rowOf[walked] == SIZE_MAX)
            continue;
        result.row = rowOf[walked];
        // Failures and the like pass through with their verdict and take no part in the pairing.
        if (!BecomesNew(result.verdict)) {
            changes.results.push_back(std::move(result));
            continue;
        }
        MakeNew(result);
        m_new.push_back({batch.Item(walked), std::move(result), {}});
    }
}

void FolderAudit::TakeReadDigests(const std::vector<BatchResult>& results) {
    const BatchAlgorithms& read = m_followUp->Algorithms();
    for (const BatchResult& result : results) {
        if (result.row >= m_new.size())
            continue;
        for (std::size_t column = 0; column < read.size() && column < result.hex.size(); ++column)
            if (read[column] && !result.hex[column].empty())
                m_new[result.row].read.emplace_back(
                    DigestKind{read[column]->row, read[column]->index}, result.hex[column]);
    }
}

// The follow-up is kept, not released; FollowUpEnded still takes whatever had finished.
void FolderAudit::Stop() {
    if (m_followUp)
        m_followUp->Stop();
}

std::string FolderAudit::ValueOf(const NewRow& row, DigestKind kind) const {
    if (std::string value = DigestOf(row.result, m_algorithms, kind); !value.empty())
        return value;
    for (const auto& [read, hex] : row.read)
        if (read == kind)
            return hex;
    return {};
}

AuditChanges FolderAudit::Conclude() {
    AuditChanges changes;
    // Each gone entry is paired once. With two gone entries and three new files all of one digest,
    // the first two files are moved and the third stays new.
    std::vector<bool> taken(m_missing.size(), false);
    for (NewRow& row : m_new) {
        for (std::size_t m = 0; m < m_missing.size(); ++m) {
            const MissingRow& missing = m_missing[m];
            // ValueOf answers an empty text for a digest not computed, so an entry without a
            // digest would otherwise match any such file.
            if (taken[m] || missing.expected.hex.empty())
                continue;
            const auto& candidates = missing.expected.candidates;
            // One matching candidate is enough. An entry without candidates never matches, as
            // none_of is true for an empty range.
            if (std::none_of(candidates.begin(), candidates.end(), [&](DigestKind kind) {
                    return ValueOf(row, kind) == missing.expected.hex;
                }))
                continue;
            taken[m] = true;
            row.result.verdict = BatchVerdict::Moved;
            row.result.movedName = missing.name;
            row.result.listName = missing.result.listName;
            m_missing[m].result.verdict = BatchVerdict::MovedAway;
            m_missing[m].result.movedName = row.item.name;
            break;
        }
        // Every new row is reported, moved or not, since its verdict changed from what the run
        // gave.
        changes.results.push_back(row.result);
    }
    for (MissingRow& missing : m_missing) {
        if (missing.item) {
            // A folder's entry gone is a row of the audit's own, unless it moved.
            if (missing.result.verdict == BatchVerdict::MovedAway)
                continue;
            // Numbered only now, when the moved entries are known, so no gap is left: after 10
            // rows, with two entries gone and the first moved, the second becomes row 10.
            missing.result.row = m_rowCount + m_added.size();
            m_added.push_back(*missing.item);
            changes.added.push_back(*missing.item);
        }
        changes.results.push_back(missing.result);
    }
    return changes;
}
