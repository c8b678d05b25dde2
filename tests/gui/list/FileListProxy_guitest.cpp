// The file list as shown: every column sorts (sizes as numbers, names
// naturally, verdicts problems first), "只看问题" keeps the rows whose verdict
// is a problem, and rows that come or finish later take their places.
#include "gui/list/FileListModel.h"
#include "gui/list/FileListProxy.h"
#include "workflow/FileBatch.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

FileBatch::Algorithms Algorithms() {
    return {&SelectDigest(HashRow::MD, 0), &SelectDigest(HashRow::SHA, 1),
            &SelectDigest(HashRow::CRC, 0)};
}

struct RowCase {
    const char* name;
    std::int64_t size;
    std::optional<BatchVerdict> verdict; // none: not read yet
    const char* sha = "";
};

// The walk's order; every kind of verdict, one row not read yet.
const RowCase kRows[] = {
    {"file10.iso", 10, BatchVerdict::Match, "BB"},
    {"file2.iso", 2000, BatchVerdict::Mismatch, "AA"},
    {"File1.iso", 300, BatchVerdict::None, "CC"},
    {"notes", -1, BatchVerdict::Missing},
    {"b/file01.iso", 9, BatchVerdict::Changed},
    {"fifo", -1, BatchVerdict::NotRegular},
    {"late.iso", 5, std::nullopt},
    {"a.iso", 100000, BatchVerdict::Unreadable},
    {"../x", -1, BatchVerdict::Outside},
    {"odd", 1, BatchVerdict::Unsupported},
};

class FileListProxyTest : public ::testing::Test {
protected:
    FileListProxyTest() { model.Reset(Algorithms(), false); }
    // The model holds the batch's first `count` rows, finished as given.
    void Show(std::size_t count) {
        std::vector<BatchItem> items;
        for (std::size_t i = 0; i < count; ++i) {
            BatchItem item;
            item.path = std::string("/d/") + kRows[i].name;
            item.name = kRows[i].name;
            items.push_back(item);
        }
        // A batch not started, for its rows only; each call's holds the last's.
        m_batch = std::make_unique<FileBatch>(std::move(items), Algorithms(), [] {});
        model.AddRows(*m_batch);
        std::vector<BatchResult> results;
        for (std::size_t i = m_finished; i < count; ++i) {
            if (!kRows[i].verdict)
                continue;
            BatchResult result;
            result.row = i;
            result.size = kRows[i].size;
            result.verdict = *kRows[i].verdict;
            result.hex = {"", kRows[i].sha, ""};
            results.push_back(std::move(result));
        }
        m_finished = count;
        model.Finish(results);
    }
    // The names as shown, split by blanks.
    std::string Names() const {
        QStringList names;
        for (int row = 0; row < proxy.rowCount(); ++row)
            names << proxy.index(row, FileListModel::Name).data().toString();
        return names.join(QLatin1Char(' ')).toStdString();
    }

    FileListModel model;
    FileListProxy proxy{&model};

private:
    std::unique_ptr<FileBatch> m_batch;
    std::size_t m_finished = 0;
};

struct SortCase {
    int column;
    Qt::SortOrder order;
    const char* names; // as shown, split by blanks
};

const SortCase kSorts[] = {
    // Digit runs as numbers, letters in any case; "file01" after "File1".
    {FileListModel::Name, Qt::AscendingOrder,
     "../x a.iso b/file01.iso fifo File1.iso file2.iso file10.iso late.iso notes odd"},
    {FileListModel::Name, Qt::DescendingOrder,
     "odd notes late.iso file10.iso file2.iso File1.iso fifo b/file01.iso a.iso ../x"},
    // Numbers, not their text ("2,000" after "300"); unknown sizes first.
    // Rows alike in the walk's order, whatever the order before.
    {FileListModel::Size, Qt::AscendingOrder,
     "notes fifo late.iso ../x odd b/file01.iso file10.iso File1.iso file2.iso a.iso"},
    // Problems first, each kind together; then those that agree, those with
    // nothing to check, those not read yet.
    {FileListModel::Verdict, Qt::AscendingOrder,
     "file2.iso notes a.iso fifo b/file01.iso ../x odd file10.iso File1.iso late.iso"},
    {FileListModel::FirstValue + 1, Qt::DescendingOrder,
     "File1.iso file10.iso file2.iso odd ../x a.iso late.iso fifo b/file01.iso notes"},
    // No column: the walk's order.
    {-1, Qt::AscendingOrder,
     "file10.iso file2.iso File1.iso notes b/file01.iso fifo late.iso a.iso ../x odd"},
};

TEST_F(FileListProxyTest, EveryColumnSortsByWhatItHolds) {
    Show(std::size(kRows));
    for (const SortCase& c : kSorts) {
        SCOPED_TRACE(c.names);
        proxy.sort(c.column, c.order);
        EXPECT_EQ(Names(), c.names);
    }
}

// Names compared one way round: the sign of NaturalCompare(a, b).
TEST(FileListProxy, NamesCompareByTheirNumbersThenAsText) {
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    const Case cases[] = {
        {"file2", "file10", -1},   // numbers, not digits
        {"file007", "file10", -1}, // leading zeros are no digits of the number
        {"x000", "x1", -1},        // a run of zeros is the least number
        {"a10b2", "a10b10", -1},   // every run counts
        {"9", "10", -1},
        {"a", "B", -1},    // case aside
        {"ab", "abc", -1}, // a name ahead of its longer ones
        {"a2x", "a2", 1},
        {"a1", "a01", 1}, // numbers alike: the text decides, still one order
        {"A", "a", -1},
        {"same10", "same10", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const auto sign = [](int order) { return (order > 0) - (order < 0); };
        EXPECT_EQ(
            sign(FileListProxy::NaturalCompare(QString::fromUtf8(c.a), QString::fromUtf8(c.b))),
            c.sign);
        EXPECT_EQ(
            sign(FileListProxy::NaturalCompare(QString::fromUtf8(c.b), QString::fromUtf8(c.a))),
            -c.sign);
    }
}

TEST_F(FileListProxyTest, ProblemsOnlyKeepsEveryVerdictButMatchAndNone) {
    Show(std::size(kRows));
    proxy.SetProblemsOnly(true);
    EXPECT_EQ(Names(), "file2.iso notes b/file01.iso fifo a.iso ../x odd");
    // A verdict the table has no name for yet is a problem too.
    EXPECT_TRUE(FileListModel::IsProblem(static_cast<BatchVerdict>(100)));
    EXPECT_EQ(model.ProblemCount(), 7);
    // The first problem in the order shown.
    proxy.SetProblemsOnly(false);
    proxy.sort(FileListModel::Name, Qt::AscendingOrder);
    EXPECT_EQ(proxy.FirstProblem().data().toString(), QStringLiteral("../x"));
    proxy.sort(FileListModel::Verdict, Qt::DescendingOrder);
    EXPECT_EQ(proxy.FirstProblem().data().toString(), QStringLiteral("odd"));
}

TEST_F(FileListProxyTest, RowsThatComeOrFinishLaterTakeTheirPlaces) {
    proxy.sort(FileListModel::Name, Qt::AscendingOrder);
    Show(3);
    EXPECT_EQ(Names(), "File1.iso file2.iso file10.iso");
    proxy.SetProblemsOnly(true);
    EXPECT_EQ(Names(), "file2.iso");
    // More rows of the walk, some finished at once.
    proxy.SetProblemsOnly(false);
    Show(8);
    EXPECT_EQ(Names(), "a.iso b/file01.iso fifo File1.iso file2.iso file10.iso late.iso notes");
    proxy.SetProblemsOnly(true);
    EXPECT_EQ(Names(), "a.iso b/file01.iso fifo file2.iso notes");
    // A row shown while filtered that finishes as a problem comes in.
    Show(10);
    EXPECT_EQ(Names(), "../x a.iso b/file01.iso fifo file2.iso notes odd");
    // The shown rows lead to the model's rows they are.
    for (int row = 0; row < proxy.rowCount(); ++row) {
        const int source = proxy.mapToSource(proxy.index(row, 0)).row();
        EXPECT_EQ(model.RowText(source).section(QLatin1Char('\t'), 0, 0),
                  proxy.index(row, 0).data().toString());
    }
}

TEST_F(FileListProxyTest, TheResultColumnCarriesTheMarksAndColours) {
    Show(std::size(kRows));
    const QColor agrees(0, 128, 0);
    const QColor problem(200, 0, 0);
    model.SetVerdictColours(agrees, problem);
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        SCOPED_TRACE(kRows[i].name);
        const QModelIndex cell = model.index(static_cast<int>(i), FileListModel::Verdict);
        // No mark where no list judged the file: nothing to check, or an
        // algorithm the program lacks.
        const bool marked = kRows[i].verdict && *kRows[i].verdict != BatchVerdict::None &&
                            *kRows[i].verdict != BatchVerdict::Unsupported;
        EXPECT_EQ(cell.data(Qt::DecorationRole).isValid(), marked);
        if (!marked)
            continue;
        const bool match = *kRows[i].verdict == BatchVerdict::Match;
        EXPECT_EQ(cell.data(Qt::ForegroundRole).value<QColor>(), match ? agrees : problem);
        // The main window's own marks: a green disc, a red one.
        const QColor disc = cell.data(Qt::DecorationRole)
                                .value<QIcon>()
                                .pixmap(QSize(16, 16))
                                .toImage()
                                .pixelColor(8, 2);
        EXPECT_EQ(disc.green() > disc.red(), match);
    }
}

} // namespace

// The value columns are the batch's algorithms, any of the table's, in the
// order given and headed by their names; a row not read has no values, and
// the copied line holds the cells as shown.
TEST(FileListModel, TheValueColumnsAreTheAlgorithmsGiven) {
    const std::vector<const DigestAlgorithm*> algorithms{
        FindDigestNamed("SHA3-256"), FindDigestNamed("BLAKE2b-512"), FindDigestNamed("CRC32")};
    ASSERT_EQ(std::count(algorithms.begin(), algorithms.end(), nullptr), 0);
    std::vector<BatchItem> items(2);
    items[0].name = "read";
    items[1].name = "unread";
    FileBatch batch(items, algorithms, [] {});
    FileListModel model;
    model.Reset(algorithms, true);
    model.AddRows(batch);
    ASSERT_EQ(model.columnCount(), FileListModel::FirstValue + 3);
    QStringList headers;
    for (int column = FileListModel::FirstValue; column < model.columnCount(); ++column)
        headers << model.headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(headers.join(QLatin1Char(' ')), QStringLiteral("SHA3-256 BLAKE2b-512 CRC32"));

    std::vector<BatchResult> results(2);
    results[0].row = 0;
    results[0].size = 1;
    results[0].hex = {"AB", "CD", "EF"};
    results[1].row = 1;
    results[1].verdict = BatchVerdict::Unreadable;
    model.Finish(results);
    EXPECT_EQ(model.Value(0, 1), QStringLiteral("cd"));
    EXPECT_EQ(model.data(model.index(0, FileListModel::FirstValue + 2)).toString(),
              QStringLiteral("ef"));
    EXPECT_EQ(model.data(model.index(1, FileListModel::FirstValue)).toString(), QString());
    EXPECT_EQ(model.RowText(0), QStringLiteral("read\t1\t\tab\tcd\tef"));
    EXPECT_FALSE(model.headerData(model.columnCount(), Qt::Horizontal).isValid());
}
