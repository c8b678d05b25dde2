#include "workflow/ListSave.h"

#include "support/TempDir.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

constexpr DigestKind kSha256{HashRow::SHA, 1};
constexpr DigestKind kSha1{HashRow::SHA, 0};

// One row of a checked list: what the list expects, and what became of it.
struct Row {
    BatchItem item;
    BatchResult result;
    bool finished = true;
};

Row Checked(const std::string& name, BatchVerdict verdict, const std::string& read,
            const std::string& listed, std::vector<DigestKind> candidates = {kSha256}) {
    Row row;
    row.item.path = "/pub/" + name;
    row.item.name = name;
    row.item.expected = BatchItem::Expected{candidates.front(), listed, candidates, {}};
    row.result.verdict = verdict;
    row.result.size = read.empty() ? -1 : 1;
    row.result.hex = {"", read, ""};
    return row;
}

std::vector<ListSaveRow> View(const std::vector<Row>& rows) {
    std::vector<ListSaveRow> view;
    for (const Row& row : rows)
        view.push_back({&row.item, row.finished ? &row.result : nullptr});
    return view;
}

std::vector<std::string> Lines(const ListSavePlan& plan) {
    std::vector<std::string> lines;
    for (const ChecksumListLine& line : plan.lines)
        lines.push_back(line.path + " " + line.hex);
    return lines;
}

} // namespace

// A failed check goes into the saved list only as the user chose: the listed
// value keeps the reference as it was, the value read is written only where
// there is one; what has no line is counted.
TEST(PlanListSave, FailedChecksAreWrittenAsChosenAndTheRestCounted) {
    std::vector<Row> rows = {
        Checked("good", BatchVerdict::Match, "AA", "AA"),
        Checked("corrupt", BatchVerdict::Mismatch, "BB", "B0"),
        Checked("missing", BatchVerdict::Missing, "", "C0"),
        Checked("changed", BatchVerdict::Changed, "", "D0"),
        Checked("outside", BatchVerdict::Outside, "", "E0"),
        Checked("unnamed", BatchVerdict::Mismatch, "FF", "F0", {kSha256, kSha1}),
        Checked("stopped", BatchVerdict::None, "", "G0"),
    };
    rows.back().finished = false;
    const FailedCheckCounts counts = CountFailedChecks(View(rows));
    EXPECT_EQ(counts.mismatch, 2u);
    EXPECT_EQ(counts.missing, 1u);
    EXPECT_EQ(counts.changed, 1u);
    EXPECT_EQ(counts.unreadable, 1u);

    struct Case {
        const char* name;
        DigestKind algorithm;
        FailedRowsSaved failed;
        std::vector<std::string> lines;
        std::size_t leftOut;
    };
    const Case cases[] = {
        {"as listed",
         kSha256,
         FailedRowsSaved::AsListed,
         {"/pub/good AA", "/pub/corrupt B0", "/pub/missing C0", "/pub/changed D0",
          "/pub/unnamed F0"},
         2},
        {"as read",
         kSha256,
         FailedRowsSaved::AsRead,
         {"/pub/good AA", "/pub/corrupt BB", "/pub/unnamed FF"},
         4},
        // A listed value of another algorithm than the saved one is not written.
        {"as listed, another algorithm",
         kSha1,
         FailedRowsSaved::AsListed,
         {"/pub/good AA", "/pub/unnamed F0"},
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ListSavePlan plan =
            PlanListSave(View(rows), 1, c.algorithm, c.failed, "/pub/SHA256SUMS");
        EXPECT_EQ(Lines(plan), c.lines);
        EXPECT_EQ(plan.leftOut, c.leftOut);
        EXPECT_EQ(plan.unfinished, 1u);
        EXPECT_EQ(plan.outside, 0u);
    }
}

// The value a list beside the file gave is the listed one there.
TEST(PlanListSave, ListsBesideTheFilesGiveTheirValues) {
    Row row;
    row.item.path = "/pub/a";
    row.result.verdict = BatchVerdict::Mismatch;
    row.result.size = 1;
    row.result.hex = {"", "BB", ""};
    row.result.listName = "SHA256SUMS";
    row.result.listedHex = "B0";
    row.result.listedCandidates = {kSha256};
    const std::vector<Row> rows{row};
    EXPECT_EQ(Lines(PlanListSave(View(rows), 1, kSha256, FailedRowsSaved::AsListed, "/pub/OUT")),
              std::vector<std::string>{"/pub/a B0"});
    EXPECT_EQ(JudgedLists(View(rows), "/pub/CHECKSUMS"),
              (std::vector<std::string>{"/pub/CHECKSUMS", "/pub/SHA256SUMS"}));
}

// A folder's audit: new and moved files are no failures, counted apart and
// written as read whatever is chosen for the failures; a listed file moved
// away is written under its new name only.
TEST(PlanListSave, NewAndMovedFilesAreWrittenAsReadAndTheGoneNameNot) {
    const auto read = [](const std::string& name, BatchVerdict verdict, const std::string& hex) {
        Row row;
        row.item.path = "/pub/" + name;
        row.item.name = name;
        row.result.verdict = verdict;
        row.result.size = hex.empty() ? -1 : 1;
        row.result.hex = {"", hex, ""};
        return row;
    };
    std::vector<Row> rows = {read("fresh", BatchVerdict::New, "AA"),
                             read("now", BatchVerdict::Moved, "BB"),
                             Checked("was", BatchVerdict::MovedAway, "", "BB")};
    const FailedCheckCounts counts = CountFailedChecks(View(rows));
    EXPECT_EQ(counts.Total(), 0u);
    EXPECT_EQ(counts.added, 1u);
    EXPECT_EQ(counts.moved, 1u);
    for (const FailedRowsSaved failed : {FailedRowsSaved::AsListed, FailedRowsSaved::AsRead})
        EXPECT_EQ(Lines(PlanListSave(View(rows), 1, kSha256, failed, "/pub/OUT")),
                  (std::vector<std::string>{"/pub/fresh AA", "/pub/now BB"}));
}

// The name offered is never the list the rows were judged by, nor a file
// that stands there already.
TEST(SuggestedListPath, NeverTheCheckedListNorATakenName) {
    TempDir dir;
    EXPECT_EQ(SuggestedListPath(dir.File("."), "SHA256", {}), dir.File("./SHA256SUMS"));
    dir.Write("SHA256SUMS", "x");
    dir.Write("SHA256SUMS-2", "x");
    EXPECT_EQ(SuggestedListPath(dir.File("."), "SHA256", {}), dir.File("./SHA256SUMS-3"));
    // Judged, though gone since.
    EXPECT_EQ(SuggestedListPath(dir.File("."), "MD5", {dir.File("./MD5SUMS")}),
              dir.File("./MD5SUMS-2"));
}

// The list saved never names itself (the list written over, reached by its
// path or through a link) nor a name no line can hold; what lies outside
// the list's folder is counted, and the rows' common folder holds them all.
TEST(PlanListSave, NeverTheListItselfAndOutsideNamesCounted) {
    TempDir dir;
    dir.Write("SHA1SUMS", "old\n");
    std::filesystem::create_symlink("SHA1SUMS", dir.File("link"));
    std::vector<Row> rows;
    for (const std::string name : {"a", "SHA1SUMS", "sub/b", "c\x01d"}) {
        Row row;
        row.item.path = dir.File(name);
        row.result.size = 1;
        row.result.hex = {"", "AA", ""};
        rows.push_back(row);
    }
    for (const std::string target : {"SHA1SUMS", "link"}) {
        SCOPED_TRACE(target);
        const ListSavePlan plan =
            PlanListSave(View(rows), 1, kSha1, FailedRowsSaved::AsRead, dir.File(target));
        EXPECT_EQ(Lines(plan),
                  (std::vector<std::string>{dir.File("a") + " AA", dir.File("sub/b") + " AA"}));
        EXPECT_EQ(plan.leftOut, 2u);
        EXPECT_EQ(plan.unwritableNames, 1u);
        EXPECT_EQ(plan.outside, 0u);
    }
    const ListSavePlan elsewhere =
        PlanListSave(View(rows), 1, kSha1, FailedRowsSaved::AsRead, dir.File("sub/L"));
    EXPECT_EQ(elsewhere.lines.size(), 3u);
    EXPECT_EQ(elsewhere.outside, 2u);
    EXPECT_EQ(CommonFolder(elsewhere.lines), dir.Path());
    EXPECT_EQ(CommonFolder({{"/a/b/c", ""}, {"/a/bc/d", ""}}), "/a");
    EXPECT_EQ(CommonFolder({{"/x", ""}, {"/a/b", ""}}), "/");
}
