/*
 * Sorts and filters the file list between the model and the table. Each comparison fetches both
 * cells' sort values from the model and picks a rule by column: natural order for names, numbers
 * for the size and the verdict's rank, plain text for the value columns. The problems filter asks
 * the model about source rows while FirstProblem walks the proxy's own rows, so a row number must
 * be mapped whenever it passes from one side to the other.
 */
#include "gui/list/FileListProxy.h"

#include "gui/list/FileListModel.h"

namespace {

// ASCII digits only: QChar::isDigit would also take other scripts' digits, whose code units cannot
// be weighed against these.
bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A run of digits: its number, leading zeros left out, and where it ends.
struct DigitRun {
    QStringView number;
    qsizetype end = 0;
};

DigitRun DigitRunAt(QStringView text, qsizetype at) {
    qsizetype start = at;
    // "007" gives the number "7", and "000" an empty one, which is shorter than any other and so
    // ranks lowest.
    while (start < text.size() && text[start] == QLatin1Char('0'))
        ++start;
    qsizetype end = start;
    while (end < text.size() && IsDigit(text[end]))
        ++end;
    return {text.sliced(start, end - start), end};
}

// The longer number is the larger; numbers as long compare digit by digit.
int CompareNumbers(QStringView a, QStringView b) {
    // Nothing is converted to an integer, so a run of any length cannot overflow.
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

} // namespace

FileListProxy::FileListProxy(FileListModel* model, QObject* parent)
    : QSortFilterProxyModel(parent), m_model(model) {
    setSourceModel(model);
    setSortRole(FileListModel::SortRole);
    // Rows finished later are placed and filtered as they finish.
    setDynamicSortFilter(true);
}

void FileListProxy::SetProblemsOnly(bool problemsOnly) {
    if (problemsOnly == m_problemsOnly)
        return;
    m_problemsOnly = problemsOnly;
    invalidateFilter();
}

QModelIndex FileListProxy::FirstProblem() const {
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex shown = index(row, 0);
        if (m_model->IsProblem(mapToSource(shown).row()))
            return shown;
    }
    return {};
}

bool FileListProxy::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    return !m_problemsOnly || (!sourceParent.isValid() && m_model->IsProblem(sourceRow));
}

bool FileListProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = m_model->data(left, FileListModel::SortRole);
    const QVariant b = m_model->data(right, FileListModel::SortRole);
    int order = 0;
    switch (left.column()) {
    case FileListModel::Name:
        order = NaturalCompare(a.toString(), b.toString());
        break;
    case FileListModel::Size:
        // Compared, not subtracted: a 64-bit difference need not fit an int.
        order = a.toLongLong() < b.toLongLong() ? -1 : a.toLongLong() > b.toLongLong() ? 1 : 0;
        break;
    case FileListModel::Verdict:
        order = a.toInt() - b.toInt();
        break;
    default:
        order = a.toString().compare(b.toString());
        break;
    }
    // Rows alike stay in the walk's order, whatever order they were in before.
    return order != 0 ? order < 0 : left.row() < right.row();
}

int FileListProxy::NaturalCompare(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            const DigitRun runA = DigitRunAt(a, i);
            const DigitRun runB = DigitRunAt(b, j);
            if (const int order = CompareNumbers(runA.number, runB.number); order != 0)
                return order;
            // Equal numbers can differ in length, as in "a01" and "a1", so each side moves on to
            // its own end.
            i = runA.end;
            j = runB.end;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    // One name ran out while all before it was equal: the one with text left comes after.
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // "a01" and "a1", "A" and "a": still one order.
    return a.compare(b);
}
