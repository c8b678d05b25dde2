/*
 * Turns the rows of a file list into the lines of a checksum list and works out where such a list
 * can go. PlanListSave picks for each row the value read, the value a list gave or nothing, and
 * counts what it leaves out. CountFailedChecks tallies the verdicts behind the choice between
 * those two values for failed rows. CommonFolder and JudgedLists supply the folder and the paths
 * to avoid from which SuggestedListPath builds its offer. The functions keep no state between
 * calls.
 */
#include "workflow/ListSave.h"

#include "platform/AtomicFile.h"
#include "workflow/ListedDigests.h"

#include <algorithm>
#include <optional>
#include <sys/stat.h>

namespace {

// lstat looks at the name itself, so a link whose target is gone still counts as taken.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// Inode numbers are unique only within one device, so both are compared.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const FileId&) const = default;
};

// Which file a path names, through links; none when nothing stands there.
std::optional<FileId> IdOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// A negative size marks a row that gave no value; the column is checked against the row's own
// values, which may be fewer.
bool HasValue(const BatchResult& result, std::size_t column) {
    return result.size >= 0 && column < result.hex.size() && !result.hex[column].empty();
}

// The value the list gave for the row, when it is of `algorithm`; null else.
const std::string* ListedValue(const ListSaveRow& row, DigestKind algorithm) {
    const std::string* hex = &row.result->listedHex;
    const std::vector<DigestKind>* candidates = &row.result->listedCandidates;
    // A value the item itself brought along goes before one found in a list beside the file.
    if (row.item->expected) {
        hex = &row.item->expected->hex;
        candidates = &row.item->expected->candidates;
    }
    if (hex->empty() ||
        std::find(candidates->begin(), candidates->end(), algorithm) == candidates->end())
        return nullptr;
    return hex;
}

} // namespace

bool FailedCheck(BatchVerdict verdict) {
    // No default label, so that a compiler can warn when a new verdict is not sorted here.
    switch (verdict) {
    case BatchVerdict::Mismatch:
    case BatchVerdict::Missing:
    case BatchVerdict::Unreadable:
    case BatchVerdict::NotRegular:
    case BatchVerdict::Changed:
    case BatchVerdict::Outside:
    case BatchVerdict::BadSignature:
        return true;
    case BatchVerdict::None:
    case BatchVerdict::Match:
    case BatchVerdict::Unsupported:
    case BatchVerdict::Disputed: // the file matches one of the listed values
    case BatchVerdict::New:
    case BatchVerdict::Moved:
    case BatchVerdict::MovedAway: // its file is written under its name now
        return false;
    }
    return false;
}

// The verdicts added up by Total() are exactly those FailedCheck accepts; keep the two switches in
// step.
FailedCheckCounts CountFailedChecks(const std::vector<ListSaveRow>& rows) {
    FailedCheckCounts counts;
    for (const ListSaveRow& row : rows) {
        if (!row.result)
            continue;
        switch (row.result->verdict) {
        case BatchVerdict::Mismatch:
            ++counts.mismatch;
            break;
        case BatchVerdict::Missing:
            ++counts.missing;
            break;
        case BatchVerdict::Unreadable:
        case BatchVerdict::NotRegular:
        case BatchVerdict::Outside:
            ++counts.unreadable;
            break;
        case BatchVerdict::Changed:
            ++counts.changed;
            break;
        case BatchVerdict::BadSignature:
            ++counts.badSignature;
            break;
        case BatchVerdict::None:
        case BatchVerdict::Match:
        case BatchVerdict::Unsupported:
        case BatchVerdict::Disputed:
            break;
        case BatchVerdict::New:
            ++counts.added;
            break;
        case BatchVerdict::Moved:
            ++counts.moved;
            break;
        case BatchVerdict::MovedAway:
            break;
        }
    }
    return counts;
}

ListSavePlan PlanListSave(const std::vector<ListSaveRow>& rows, std::size_t column,
                          DigestKind algorithm, FailedRowsSaved failedRows,
                          const std::string& listPath) {
    ListSavePlan plan;
    const std::string folder = ParentFolder(listPath);
    const std::optional<FileId> list = IdOf(listPath);
    for (const ListSaveRow& row : rows) {
        const std::string* hex = nullptr;
        if (!row.result) {
            // Such a row has no value either, so it is counted in leftOut as well.
            ++plan.unfinished;
        } else if (row.item->path == listPath || (list && IdOf(row.item->path) == list)) {
            // Equal paths match even before the file exists; the ids also catch a link or a second
            // hard link. Without the test of `list`, two paths that name nothing would compare
            // equal.
            hex = nullptr; // the list being written over: its value is gone once saved
        } else {
            // Outside comes first because FailedCheck accepts it too and would let its listed
            // value through. With AsListed, a failed row without a fitting listed value stays out:
            // it never falls back to the value read.
            const BatchVerdict verdict = row.result->verdict;
            if (verdict == BatchVerdict::Outside)
                hex = nullptr; // a name the program's own check would refuse
            else if (FailedCheck(verdict) && failedRows == FailedRowsSaved::AsListed)
                hex = ListedValue(row, algorithm);
            else if (HasValue(*row.result, column))
                hex = &row.result->hex[column];
        }
        const std::string name = hex ? ChecksumListName(row.item->path, folder) : std::string();
        if (hex && !ChecksumListNameWritable(name)) {
            hex = nullptr;
            ++plan.unwritableNames;
        }
        if (!hex) {
            ++plan.leftOut;
            continue;
        }
        // A name that is still the whole path means the file is not below the list's folder; its
        // line is kept, only counted.
        if (name == row.item->path)
            ++plan.outside;
        plan.lines.push_back({row.item->path, *hex});
    }
    return plan;
}

std::string CommonFolder(const std::vector<ChecksumListLine>& lines) {
    if (lines.empty())
        return {};
    // Starts at the first file's folder and climbs while a line's name still comes out as its full
    // path. With /a/b/x and /a/c/y it starts at /a/b, and y moves it up to /a. Climbing never
    // loses an earlier file, so one pass is enough.
    std::string common = ParentFolder(lines.front().path);
    for (const ChecksumListLine& line : lines)
        while (common != "/" && ChecksumListName(line.path, common) == line.path)
            common = ParentFolder(common);
    return common;
}

std::vector<std::string> JudgedLists(const std::vector<ListSaveRow>& rows,
                                     const std::string& checkedList) {
    std::vector<std::string> judged;
    if (!checkedList.empty())
        judged.push_back(checkedList);
    // Rows with an expected value of their own were judged by the checked list, which is already
    // in.
    for (const ListSaveRow& row : rows)
        if (row.result && !row.item->expected && !row.result->listName.empty()) {
            std::string list = ListFolderOf(row.item->path) + "/" + row.result->listName;
            if (std::find(judged.begin(), judged.end(), list) == judged.end())
                judged.push_back(std::move(list));
        }
    return judged;
}

std::string SuggestedListPath(const std::string& folder, std::string_view algorithmName,
                              const std::vector<std::string>& judged) {
    const std::string stem =
        folder + (folder.ends_with('/') ? "" : "/") + std::string(algorithmName) + "SUMS";
    std::string path = stem;
    for (int n = 2; n < 1000; ++n) {
        // A judged list is passed over even when its file has gone since. With SHA256SUMS taken,
        // the next pass tries SHA256SUMS-2.
        if (std::find(judged.begin(), judged.end(), path) == judged.end() && !Exists(path))
            return path;
        path = stem + "-" + std::to_string(n);
    }
    return path;
}
