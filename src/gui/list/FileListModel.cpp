/*
 * Table model behind the file list: one row per file, with name, size, verdict and one column per
 * digest algorithm. Reset starts a run, AddRows and AddAuditRows append unfinished rows, and
 * Finish stores their results; Revise replaces results that are already in. Verdicts and file
 * signatures are tallied as results arrive, so the summary and the problem count need no walk over
 * the rows, but every change of a stored result has to keep the tallies in step. Views read it all
 * through data, which picks text, sort key, tooltip, icon or colour by role.
 */
#include "gui/list/FileListModel.h"

#include "gui/list/SignatureText.h"

#include "gui/toolkit/ReadFailureText.h"
#include "gui/toolkit/VerdictMark.h"
#include "workflow/BatchSource.h"
#include "workflow/FileBatch.h"

#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QStringList>

#include <algorithm>
#include <map>

FileListModel::FileListModel(QObject* parent)
    : QAbstractTableModel(parent), m_agreesMark(VerdictMark::Icon(true)),
      m_problemMark(VerdictMark::Icon(false)) {
    // The colours are chosen against the palette's background as it is now; a later change of
    // theme has to come in through SetVerdictColours.
    const QColor base = QGuiApplication::palette().color(QPalette::Base);
    SetVerdictColours(VerdictMark::Colour(true, base), VerdictMark::Colour(false, base));
}

void FileListModel::SetVerdictColours(const QColor& agrees, const QColor& disagrees) {
    m_agreesColour = agrees;
    m_problemColour = disagrees;
    // Only the verdict column uses these colours. With no rows there would be no valid index to
    // announce.
    if (!m_rows.empty())
        emit dataChanged(index(0, Verdict), index(rowCount() - 1, Verdict), {Qt::ForegroundRole});
}

// A row still waiting for its result is not a problem yet. The row number is not checked, so
// callers must pass one that exists.
bool FileListModel::IsProblem(int row) const {
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    return r.finished && IsProblem(r.result.verdict);
}

// Adds up the tallies, so the cost depends on the number of different verdicts and not on the
// number of files.
int FileListModel::ProblemCount() const {
    int count = 0;
    for (const auto& [verdict, rows] : m_verdictCounts)
        if (IsProblem(verdict))
            count += rows;
    return count;
}

// Sort key for the verdict column, lowest first: the other verdicts in their enum order, then
// matches (1048576), finished rows without a verdict (1048577) and unfinished rows (1048578). An
// ascending sort so brings what needs attention to the top.
int FileListModel::VerdictRank(int row) const {
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    // Past every verdict there is or may come.
    constexpr int kAfterProblems = 1 << 20;
    if (!r.finished)
        return kAfterProblems + 2;
    if (r.result.verdict == BatchVerdict::None)
        return kAfterProblems + 1;
    if (r.result.verdict == BatchVerdict::Match)
        return kAfterProblems;
    return static_cast<int>(r.result.verdict);
}

// Tallies and signatures are derived from the rows and must be emptied together with them. The
// whole change sits between beginResetModel and endResetModel, because the columns change along
// with the algorithms.
void FileListModel::Reset(const std::vector<const DigestAlgorithm*>& algorithms, bool lowerCase) {
    beginResetModel();
    m_rows.clear();
    m_verdictCounts.clear();
    m_algorithms = algorithms;
    // headerData dereferences these pointers without a test.
    std::erase(m_algorithms, nullptr);
    m_signatures.clear();
    m_fileSignaturesGood = 0;
    m_fileSignaturesUnchecked = 0;
    m_lowerCase = lowerCase;
    endResetModel();
}

// Takes over the batch items past the rows already held, so it can be called again and again while
// the batch grows. With 3 rows here and 5 in the batch, items 3 and 4 are added; a second call
// then adds nothing.
void FileListModel::AddRows(const FileBatch& batch) {
    const std::size_t first = m_rows.size();
    const std::size_t end = batch.RowCount();
    if (end <= first)
        return;
    beginInsertRows(QModelIndex(), static_cast<int>(first), static_cast<int>(end - 1));
    // Room grows by doubling: rows come in many small groups while a folder
    // is walked, and room for exactly these would move every row each time.
    if (m_rows.capacity() < end)
        m_rows.reserve(std::max(end, 2 * m_rows.capacity()));
    for (std::size_t i = first; i < end; ++i)
        m_rows.push_back(RowOf(batch.Item(i)));
    endInsertRows();
}

// The new row keeps its unfinished state, so its verdict cell stays empty and it has no mark until
// Finish reaches it.
FileListModel::Row FileListModel::RowOf(const BatchItem& item) {
    Row row;
    row.name = QString::fromStdString(DisplayName(item.name));
    row.size = item.size;
    return row;
}

// Moves each result into its row, which leaves the caller's elements moved from. Results may come
// in any order; one whose row number is past the end is skipped.
void FileListModel::Finish(std::vector<BatchResult>& results) {
    if (results.empty())
        return;
    // Start values for a running minimum and maximum. Results for rows 7, 2 and 5 end in one
    // signal for rows 2 to 7, which also covers the rows between them.
    std::size_t first = m_rows.size();
    std::size_t last = 0;
    for (BatchResult& result : results) {
        if (result.row >= m_rows.size())
            continue;
        Row& row = m_rows[result.row];
        // A negative size means unknown, and the size the row was added with then stays.
        if (result.size >= 0)
            row.size = result.size;
        // The batch gives each row once.
        ++m_verdictCounts[result.verdict];
        CountFileSignature(result, 1);
        // Kept once however many rows carry it, so that SignatureSummary does not repeat it.
        if (result.signature && std::find(m_signatures.begin(), m_signatures.end(),
                                          *result.signature) == m_signatures.end())
            m_signatures.push_back(*result.signature);
        row.finished = true;
        first = std::min(first, result.row);
        last = std::max(last, result.row);
        // Last, since the verdict, signature and row number are read from the result above.
        row.result = std::move(result);
    }
    if (first <= last)
        emit dataChanged(index(static_cast<int>(first), 0),
                         index(static_cast<int>(last), columnCount() - 1));
}

// Adds a result's own file signature to the tallies (by = 1) or takes it off again (by = -1). Both
// calls must see the same result, or the counters drift.
void FileListModel::CountFileSignature(const BatchResult& result, int by) {
    if (!result.fileSignature || result.fileSignature->Discredits())
        return; // none, or counted as the row's verdict
    (SignatureText::Vouches(*result.fileSignature) ? m_fileSignaturesGood
                                                   : m_fileSignaturesUnchecked) += by;
}

void FileListModel::AddAuditRows(const std::vector<BatchItem>& items) {
    if (items.empty())
        return;
    // The last row is inclusive, as Qt expects: 3 items added to 10 rows are announced as rows 10
    // to 12.
    const auto first = static_cast<int>(m_rows.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(items.size()) - 1);
    for (const BatchItem& item : items)
        m_rows.push_back(RowOf(item));
    endInsertRows();
}

// Takes the old results out of the tallies while they are still stored in the rows, then lets
// Finish count and store the new ones. Each row may occur only once in the results, since a
// repeated one would be taken off twice.
void FileListModel::Revise(std::vector<BatchResult>& results) {
    // A row finished before counts under its new verdict only.
    for (const BatchResult& result : results)
        if (result.row < m_rows.size() && m_rows[result.row].finished)
            CountFileSignature(m_rows[result.row].result, -1);
    // The verdict to take off is the one in the row, not the new one. An entry that falls to zero
    // is erased because Summary prints each verdict it finds in the map and would show a count of
    // 0.
    for (const BatchResult& result : results)
        if (result.row < m_rows.size() && m_rows[result.row].finished)
            if (const auto counted = m_verdictCounts.find(m_rows[result.row].result.verdict);
                counted != m_verdictCounts.end() && --counted->second == 0)
                m_verdictCounts.erase(counted);
    for (BatchResult& result : results)
        if (result.row < m_rows.size())
            m_rows[result.row].finished = false;
    Finish(results);
}

// A table has no child rows, so a valid parent gets 0 here and in columnCount.
int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : FirstValue + ValueColumnCount();
}

// The digest text of one value column, empty where the result holds fewer values than there are
// columns. Lower case is applied only on the way out; the stored digest is not altered.
QString FileListModel::Value(int row, int valueColumn) const {
    const Row& r = m_rows[static_cast<std::size_t>(row)];
    const auto at = static_cast<std::size_t>(valueColumn);
    if (valueColumn < 0 || at >= r.result.hex.size())
        return QString();
    const QString hex = QString::fromLatin1(r.result.hex[at]);
    return m_lowerCase ? hex.toLower() : hex;
}

QString FileListModel::VerdictText(const BatchResult& result) {
    const std::optional<ListSignature>& own = result.fileSignature;
    // The file's own signature is shown if it is the one that discredits the file, otherwise the
    // list's. A BadSignature verdict must therefore come with one of the two, as the list's is
    // dereferenced untested.
    if (result.verdict == BatchVerdict::BadSignature)
        return SignatureText::State(own && own->Discredits() ? *own : *result.signature);
    // The file's own signature is said after what the lists said of it.
    QString lists = ListVerdictText(result);
    if (!own)
        return lists;
    // Both texts go in with one arg call. Chained calls would replace a "%2" that happens to be
    // part of a moved file's name.
    return lists.isEmpty() ? SignatureText::State(*own)
                           : tr("%1；%2").arg(lists, SignatureText::State(*own));
}

QString FileListModel::ListVerdictText(const BatchResult& result) {
    switch (result.verdict) {
    case BatchVerdict::None:
        return QString();
    case BatchVerdict::Match:
        // A signature that does not vouch for the list is said with the match.
        if (result.signature && !SignatureText::Vouches(*result.signature))
            return tr("一致；%1").arg(SignatureText::State(*result.signature));
        return tr("一致");
    // VerdictText answers this one before it calls here.
    case BatchVerdict::BadSignature:
        break;
    case BatchVerdict::Mismatch:
        return tr("不一致");
    case BatchVerdict::Missing:
        return tr("缺失");
    case BatchVerdict::Unreadable: {
        const QString reason = ReadFailureText::Reason(result.error);
        return reason.isEmpty() ? tr("无法读取") : tr("无法读取：%1").arg(reason);
    }
    case BatchVerdict::NotRegular:
        return tr("无法读取：不是普通文件");
    case BatchVerdict::Changed:
        return tr("已修改");
    case BatchVerdict::Outside:
        return tr("不在清单所在文件夹内，未读取");
    case BatchVerdict::Disputed:
        return tr("清单中的值不一");
    case BatchVerdict::Unsupported:
        return tr("无法校验：不支持 %1").arg(QString::fromStdString(result.unsupported));
    case BatchVerdict::New:
        return tr("新增");
    case BatchVerdict::Moved:
        return tr("已移动，原为 %1").arg(QString::fromStdString(DisplayName(result.movedName)));
    case BatchVerdict::MovedAway:
        return tr("已移动，现为 %1").arg(QString::fromStdString(DisplayName(result.movedName)));
    }
    return QString();
}

namespace {

// What MarkOf decides on for a row: no mark at all, the agreeing one or the problem one.
enum class VerdictMarkShown { None, Agrees, Problem };

// The mark of a finished row. A row that could not be checked gets none: no
// list judged it, and no signature of its own vouches for it.
VerdictMarkShown MarkOf(const BatchResult& result) {
    const std::optional<ListSignature>& own = result.fileSignature;
    const bool vouched = own && SignatureText::Vouches(*own);
    if ((result.verdict == BatchVerdict::None || result.verdict == BatchVerdict::Unsupported) &&
        !vouched)
        return VerdictMarkShown::None;
    // Agreement comes from a list that matched or, where no list judged the file, from a signature
    // of its own that vouches for it.
    const bool agrees =
        result.verdict == BatchVerdict::Match || (result.verdict == BatchVerdict::None && vouched);
    if (!agrees)
        return VerdictMarkShown::Problem;
    // A match whose list's or file's signature does not hold is never shown green.
    if ((result.signature && !SignatureText::Vouches(*result.signature)) || (own && !vouched))
        return VerdictMarkShown::None;
    return VerdictMarkShown::Agrees;
}

} // namespace

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return DisplayText(index);
    case SortRole:
        return SortValue(index);
    case Qt::TextAlignmentRole:
        if (index.column() == Size)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::ToolTipRole:
        if (index.column() == Verdict && row.finished)
            return VerdictToolTip(row.result);
        return {};
    // Icon and colour share one decision, so they cannot contradict each other.
    case Qt::DecorationRole:
    case Qt::ForegroundRole:
        if (index.column() == Verdict && row.finished)
            return VerdictMark(row.result, role);
        return {};
    default:
        return {};
    }
}

QString FileListModel::DisplayText(const QModelIndex& index) const {
    const Row& row = m_rows[static_cast<std::size_t>(index.row())];
    switch (index.column()) {
    case Name:
        return row.name;
    case Size:
        // The separators of the user's locale are for reading only; SortValue hands out the bare
        // number.
        return row.size >= 0 ? QLocale().toString(static_cast<qlonglong>(row.size)) : QString();
    case Verdict:
        return row.finished ? VerdictText(row.result) : QString();
    default:
        return Value(index.row(), index.column() - FirstValue);
    }
}

// Sizes sort as numbers: as text, "1,000" would come before "999". An unknown size is negative and
// sorts below an empty file. Verdicts sort by rank, names and digests by the text shown.
QVariant FileListModel::SortValue(const QModelIndex& index) const {
    if (index.column() == Size)
        return QVariant::fromValue(
            static_cast<qlonglong>(m_rows[static_cast<std::size_t>(index.row())].size));
    if (index.column() == Verdict)
        return VerdictRank(index.row());
    return data(index, Qt::DisplayRole);
}

QVariant FileListModel::VerdictToolTip(const BatchResult& result) {
    // The whole verdict, which a narrow column cuts, and the list it rests on.
    QStringList lines;
    if (const QString verdict = VerdictText(result); !verdict.isEmpty())
        lines << verdict;
    if (!result.listName.empty())
        lines << tr("清单：%1").arg(QString::fromStdString(DisplayName(result.listName)));
    // A match with a signature that does not vouch has its state in the verdict line already, so
    // only the details follow. For a mismatch the verdict says nothing of the signature, and both
    // lines are added.
    if (const std::optional<ListSignature>& signature = result.signature) {
        if (result.verdict != BatchVerdict::BadSignature &&
            !(result.verdict == BatchVerdict::Match && !SignatureText::Vouches(*signature)))
            lines << SignatureText::State(*signature);
        lines << SignatureText::Details(*signature);
    }
    // Said in the verdict already; where it came from and who signed.
    if (const std::optional<ListSignature>& own = result.fileSignature)
        lines << SignatureText::Details(*own);
    // A value that named no algorithm: which one it turned out to be.
    if (result.matchedKind)
        lines << tr("算法：%1").arg(QString::fromLatin1(DigestKindName(*result.matchedKind)));
    // An invalid QVariant, rather than an empty text, tells the view that there is no tooltip.
    return lines.isEmpty() ? QVariant() : QVariant(lines.join(QLatin1Char('\n')));
}

QVariant FileListModel::VerdictMark(const BatchResult& result, int role) const {
    const VerdictMarkShown mark = MarkOf(result);
    if (mark == VerdictMarkShown::None)
        return {};
    const bool agrees = mark == VerdictMarkShown::Agrees;
    if (role == Qt::DecorationRole)
        return agrees ? m_agreesMark : m_problemMark;
    return agrees ? m_agreesColour : m_problemColour;
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers and the other roles are left to Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (section) {
    case Name:
        return tr("名称");
    case Size:
        return tr("大小");
    case Verdict:
        return tr("结果");
    default:
        if (section >= FirstValue && section < columnCount()) {
            // The name is a string_view, which need not end in a null character, so its length is
            // passed along.
            const std::string_view name =
                m_algorithms[static_cast<std::size_t>(section - FirstValue)]->name;
            return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        }
        return {};
    }
}

// One line of tab-separated cells as displayed. Empty cells are kept, so the columns of several
// rows stay aligned.
QString FileListModel::RowText(int row) const {
    QStringList cells;
    for (int column = 0; column < columnCount(); ++column)
        cells << data(index(row, column)).toString();
    return cells.join(QLatin1Char('\t'));
}

// Says the total and then the counts in the order of the calls below, leaving out what did not
// occur. Five files with three matches, one mismatch and one unreadable give "5 个文件：3 一致，1 不一致，1
// 无法读取". Rows that are unfinished, have no verdict or are MovedAway count in the total only, so
// the parts need not add up to it.
QString FileListModel::Summary() const {
    const std::map<BatchVerdict, int>& counts = m_verdictCounts;
    const int total = static_cast<int>(m_rows.size());
    QStringList parts;
    const auto add = [&](BatchVerdict verdict, const QString& text) {
        if (const auto found = counts.find(verdict); found != counts.end())
            parts << text.arg(found->second);
    };
    add(BatchVerdict::Match, tr("%1 一致"));
    add(BatchVerdict::Mismatch, tr("%1 不一致"));
    add(BatchVerdict::Missing, tr("%1 缺失"));
    add(BatchVerdict::Disputed, tr("%1 清单不一"));
    add(BatchVerdict::New, tr("%1 新增"));
    add(BatchVerdict::Moved, tr("%1 已移动"));
    // Three verdicts share one figure, as in each case the file's content was not read.
    int unreadable = 0;
    for (BatchVerdict verdict :
         {BatchVerdict::Unreadable, BatchVerdict::NotRegular, BatchVerdict::Outside})
        if (const auto found = counts.find(verdict); found != counts.end())
            unreadable += found->second;
    if (unreadable > 0)
        parts << tr("%1 无法读取").arg(unreadable);
    add(BatchVerdict::Changed, tr("%1 已修改"));
    add(BatchVerdict::Unsupported, tr("%1 无法校验"));
    add(BatchVerdict::BadSignature, tr("%1 签名无效"));
    if (m_fileSignaturesGood > 0)
        parts << tr("%1 个文件签名有效").arg(m_fileSignaturesGood);
    if (m_fileSignaturesUnchecked > 0)
        parts << tr("%1 个文件签名未能验证").arg(m_fileSignaturesUnchecked);
    const QString files = tr("%n 个文件", nullptr, total);
    QString summary = parts.isEmpty() ? files : tr("%1：%2").arg(files, parts.join(tr("，")));
    if (const QString signatures = SignatureSummary(); !signatures.isEmpty())
        summary = tr("%1；%2").arg(summary, signatures);
    return summary;
}

// The distinct signatures in the order they were first met, or empty when no result carried one.
QString FileListModel::SignatureSummary() const {
    QStringList parts;
    for (const ListSignature& signature : m_signatures)
        parts << SignatureText::Summary(signature);
    return parts.join(tr("；"));
}
