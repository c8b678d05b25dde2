/*
 * Runs real batches over temporary folders and checks how a folder's files are judged against the
 * checksum lists in it, and how two files are compared by their digests. The audit tests go
 * through one helper that runs the batch to its end, hands its rows to the audit, runs a follow-up
 * batch if the audit asks for one, and merges the changes by row number. That order matters, since
 * the audit judges finished results. The remaining tests call the name rules and the comparison
 * directly.
 */
#include "workflow/FolderAudit.h"

#include "engines/mod_Hash.h"
#include "support/TempDir.h"
#include "workflow/BatchSource.h"
#include "workflow/TwoFileComparison.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <sys/stat.h>
#include <thread>

namespace {

const DigestAlgorithm& Sha256() {
    return SelectDigest(HashRow::SHA, 1);
}

// Keeps the address of sha, so it must outlive the run. The order here, MD then SHA then CRC, is
// also the order of the hex values in a result.
BatchAlgorithms Columns(const DigestAlgorithm& sha) {
    return {&SelectDigest(HashRow::MD, 0), &sha, &SelectDigest(HashRow::CRC, 0)};
}

// Hashes the given text rather than a file, so a list can name content that is never written to
// disk, such as that of "gone".
std::string Hex(const std::string& bytes) {
    return HashBytes(Sha256(), bytes.data(), bytes.size());
}

// Leaves the results in the batch, which lets the caller or the audit be the one to take them.
void WaitForEnd(BatchRun& run) {
    run.Start();
    while (!run.Batch().Ended())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The results need not come in row order, so callers place them by their row field.
std::vector<BatchResult> RunToEnd(BatchRun& run) {
    WaitForEnd(run);
    return run.Batch().TakeFinished();
}

struct Shown {
    BatchVerdict verdict = BatchVerdict::None;
    std::string movedName;
};

// A run and its audit as the file list window takes them: the run's rows,
// then what the audit adds and changes, by the rows' names.
std::map<std::string, Shown> Audit(BatchRun& run, std::unique_ptr<FolderAudit> audit) {
    std::vector<BatchResult> results = RunToEnd(run);
    std::vector<BatchItem> items;
    for (std::size_t i = 0; i < run.Batch().RowCount(); ++i)
        items.push_back(run.Batch().Item(i));
    // A row without a result keeps a default one, so each item still has its partner at the same
    // index.
    std::vector<BatchResult> byRow(items.size());
    for (BatchResult& result : results)
        byRow[result.row] = std::move(result);
    // These rows point into items and byRow, so neither vector grows until the audit has given its
    // last changes.
    std::vector<AuditRow> rows;
    for (std::size_t i = 0; i < items.size(); ++i)
        rows.push_back({&items[i], &byRow[i]});
    AuditChanges changes = audit->RunEnded(rows, run.Algorithms());
    // A follow-up means the verdicts are not settled yet: the first changes must be empty, and
    // those from FollowUpEnded take their place.
    if (BatchRun* followUp = audit->FollowUp()) {
        EXPECT_TRUE(changes.Empty());
        WaitForEnd(*followUp); // its rows are the audit's to take
        changes = audit->FollowUpEnded();
    }
    EXPECT_EQ(changes.added.size(), audit->AddedCount());
    // Added rows are numbered on from the run's own: after a run of 5 rows, the first one added is
    // row 5.
    for (BatchItem& item : changes.added)
        items.push_back(std::move(item));
    // Must come before the results are placed, since they may belong to rows just added. They may
    // also replace a run's own result, as when a listed file turns out to have moved away.
    byRow.resize(items.size());
    for (BatchResult& result : changes.results) {
        EXPECT_LT(result.row, items.size());
        byRow.at(result.row) = std::move(result);
    }
    std::map<std::string, Shown> shown;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The map is keyed by name, so a second row of the same name would silently overwrite the
        // first.
        EXPECT_EQ(shown.count(items[i].name), 0u) << items[i].name << " twice";
        shown[items[i].name] = {byRow[i].verdict, byRow[i].movedName};
    }
    return shown;
}

// A folder beside its SHA256SUMS: "same" as listed, "changed" one byte off,
// "gone" deleted, "renamed" once "old/name", "fresh" and "copy" never listed,
// "copy" a second copy of what "old/name" held (one move, not two).
struct AuditedFolder {
    TempDir dir;
    AuditedFolder() {
        mkdir(dir.File("old").c_str(), 0755);
        mkdir(dir.File("sub").c_str(), 0755);
        // Each hash is of the content the list expects, so "changed" is listed by its old text
        // while the file holds "chanGed", of the same length. The "./" and "../" names try how
        // listed paths are matched to the folder.
        dir.Write("SHA256SUMS", Hex("same") + "  same\n" + Hex("changed") + "  changed\n" +
                                    Hex("gone") + "  ./gone\n" + Hex("moved") + "  old/name\n" +
                                    Hex("x") + "  ../outside\n");
        dir.Write("SHA256SUMS.asc", "signature");
        dir.Write("same", "same");
        dir.Write("changed", "chanGed");
        dir.Write("sub/renamed", "moved");
        // Holds the same bytes as "sub/renamed", but the list has only one missing name to account
        // for them. The tests expect the move to go to "sub/renamed" and this copy to be new.
        dir.Write("sub/zcopy", "moved");
        dir.Write("fresh", "fresh");
        dir.Write("fresh.sig", "a signature of fresh");
    }
};

} // namespace

TEST(FolderAudit, AFolderOpenedWithItsListShowsEveryStateAndAMoveByItsOldName) {
    // The list's algorithm among the columns, and not: then the new files are
    // read again for it.
    for (const DigestAlgorithm* sha : {&Sha256(), &SelectDigest(HashRow::SHA, 0)}) {
        SCOPED_TRACE(std::string(sha->name));
        AuditedFolder folder;
        BatchRun run({folder.dir.Path()}, "/", Columns(*sha));
        std::unique_ptr<FolderAudit> audit = FolderAudit::OfFolder(folder.dir.Path());
        ASSERT_TRUE(audit);
        const std::map<std::string, Shown> shown = Audit(run, std::move(audit));
        EXPECT_EQ(shown.at("same").verdict, BatchVerdict::Match);
        EXPECT_EQ(shown.at("changed").verdict, BatchVerdict::Mismatch);
        EXPECT_EQ(shown.at("gone").verdict, BatchVerdict::Missing);
        EXPECT_EQ(shown.at("fresh").verdict, BatchVerdict::New);
        EXPECT_EQ(shown.at("sub/renamed").verdict, BatchVerdict::Moved);
        EXPECT_EQ(shown.at("sub/renamed").movedName, "old/name");
        EXPECT_EQ(shown.at("sub/zcopy").verdict, BatchVerdict::New);
        // The moved file's old row goes; the list and signatures are no files of the folder's.
        EXPECT_EQ(shown.count("old/name"), 0u);
        EXPECT_EQ(shown.count("../outside"), 0u);
        for (const char* own : {"SHA256SUMS", "SHA256SUMS.asc", "fresh.sig"})
            EXPECT_EQ(shown.at(own).verdict, BatchVerdict::None) << own;
        // Eight files on disk, the list and signatures among them, plus the row added for "gone".
        EXPECT_EQ(shown.size(), 9u);
    }
}

TEST(FolderAudit, ACheckedListsFolderAddsItsOtherFilesAsNewAndKeepsTheListsVerdicts) {
    AuditedFolder folder;
    int error = 0;
    std::optional<BatchSource> source =
        BatchFromChecksumList(folder.dir.File("SHA256SUMS"), "/", error);
    ASSERT_TRUE(source);
    BatchRun run(std::move(source->items), Columns(Sha256()));
    const std::map<std::string, Shown> shown =
        Audit(run, FolderAudit::OfCheckedList(folder.dir.Path(), "SHA256SUMS"));
    EXPECT_EQ(shown.at("same").verdict, BatchVerdict::Match);
    EXPECT_EQ(shown.at("changed").verdict, BatchVerdict::Mismatch);
    // Rows read from a list keep its spelling, "./" included, whereas the folder's audit shows the
    // same file as "gone".
    EXPECT_EQ(shown.at("./gone").verdict, BatchVerdict::Missing);
    EXPECT_EQ(shown.count("../outside"), 1u);
    // The list's own row stays, saying where its file went.
    EXPECT_EQ(shown.at("old/name").verdict, BatchVerdict::MovedAway);
    EXPECT_EQ(shown.at("old/name").movedName, "sub/renamed");
    EXPECT_EQ(shown.at("sub/renamed").verdict, BatchVerdict::Moved);
    EXPECT_EQ(shown.at("sub/renamed").movedName, "old/name");
    EXPECT_EQ(shown.at("sub/zcopy").verdict, BatchVerdict::New);
    EXPECT_EQ(shown.at("fresh").verdict, BatchVerdict::New);
    // Here the rows come from the list, so these files get no row at all; in a run over the folder
    // they have rows without a verdict.
    for (const char* own : {"SHA256SUMS", "SHA256SUMS.asc", "fresh.sig"})
        EXPECT_EQ(shown.count(own), 0u) << own;
}

TEST(FolderAudit, OnlyListsAtTheTopThatNameFilesBelowItAuditAFolder) {
    TempDir dir;
    dir.Write("a", "a");
    EXPECT_FALSE(FolderAudit::OfFolder(dir.Path())) << "no list";
    dir.Write("SHA256SUMS", Hex("a") + "  ../a\n" + Hex("a") + "  /etc/a\n");
    EXPECT_FALSE(FolderAudit::OfFolder(dir.Path())) << "names nothing below";
    // The other list still stands but names nothing below the folder, so the one entry must come
    // from this list, with its "./" dropped.
    dir.Write("MD5SUMS", HashBytes(SelectDigest(HashRow::MD, 0), "a", 1) + "  ./a\n");
    const std::vector<FolderAudit::Entry> entries = FolderAudit::TopListEntries(dir.Path());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "a");
    EXPECT_EQ(entries[0].listName, "MD5SUMS");
}

TEST(FolderAudit, ListsAndSignaturesAreNoFilesOfTheFolder) {
    // A signature counts only if the name without its ending is in this set or is itself a list's:
    // "x.iso.sig" does, but "sub/x.iso.sig" does not, as only "x.iso" at the top is known.
    const std::unordered_set<std::string> names{"x.iso", "sub/y.tar"};
    const struct {
        const char* name;
        bool own;
    } cases[] = {
        {"SHA256SUMS", true},         {"sub/B3SUMS", true},
        {"x.iso.sha256", true},       {"SHA256SUMS.gpg", true},
        {"SHA256SUMS.minisig", true}, {"x.iso.sig", true},
        {"sub/y.tar.asc", true},      {"x.iso", false},
        {"key.asc", false},           {"notes.sign", false},
        {"sub/x.iso.sig", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsListOrSignature(c.name, names), c.own) << c.name;
}

TEST(TwoFileComparison, IdenticalOnlyWhenEveryDigestOfBothWasReadAndAgrees) {
    const BatchAlgorithms algorithms = Columns(Sha256());
    const auto read = [](std::string md, std::string sha, std::string crc, std::int64_t size = 4) {
        BatchResult result;
        result.size = size;
        result.hex = {std::move(md), std::move(sha), std::move(crc)};
        return result;
    };
    BatchResult unreadable;
    unreadable.verdict = BatchVerdict::Unreadable;
    // Has all its digests, yet the verdict outweighs them: the outcome is Unreadable even though
    // the values agree with the other file's.
    BatchResult changed = read("A", "B", "C");
    changed.verdict = BatchVerdict::Changed;
    using Outcome = TwoFileComparison::Outcome;
    const struct {
        const char* what;
        BatchResult first, second;
        Outcome outcome;
        // The file that could not be read, 0 or 1. It stays empty when a single digest is missing,
        // though that outcome is Unreadable too.
        std::optional<std::size_t> row;
    } cases[] = {
        {"same", read("A", "B", "C"), read("A", "B", "C"), Outcome::Identical, {}},
        {"one digest differs", read("A", "B", "C"), read("A", "X", "C"), Outcome::Different, {}},
        {"sizes differ", read("A", "B", "C"), read("A", "B", "C", 5), Outcome::Different, {}},
        {"a digest refused", read("A", "", "C"), read("A", "B", "C"), Outcome::Unreadable, {}},
        {"second unreadable", read("A", "B", "C"), unreadable, Outcome::Unreadable, 1},
        {"first changed", changed, read("A", "B", "C"), Outcome::Unreadable, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TwoFileComparison comparison = CompareTwoFiles(c.first, c.second, algorithms);
        EXPECT_EQ(comparison.outcome, c.outcome);
        EXPECT_EQ(comparison.row, c.row);
    }
}

TEST(TwoFileComparison, TwoFilesReadByABatchThatDifferByOneByteDiffer) {
    TempDir dir;
    std::string bytes(100000, 'q');
    dir.Write("a", bytes);
    dir.Write("b", bytes);
    // The size stays the same, so only the digests can tell "c" from "a".
    bytes[54321] = 'r';
    dir.Write("c", bytes);
    for (const char* other : {"b", "c"}) {
        SCOPED_TRACE(other);
        BatchRun run({dir.File("a"), dir.File(other)}, "/", Columns(Sha256()));
        std::vector<BatchResult> results = RunToEnd(run);
        ASSERT_EQ(results.size(), 2u);
        // Results may finish in either order; with exactly two of them, one swap puts row 0 first.
        if (results[0].row != 0)
            std::swap(results[0], results[1]);
        EXPECT_EQ(CompareTwoFiles(results[0], results[1], run.Algorithms()).outcome,
                  std::string(other) == "b" ? TwoFileComparison::Outcome::Identical
                                            : TwoFileComparison::Outcome::Different);
    }
}
