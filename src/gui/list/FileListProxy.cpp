#include "gui/list/FileListProxy.h"

#include "gui/list/FileListModel.h"

namespace {

bool IsDigit(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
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
            // Leading zeros aside, the longer run is the larger number.
            qsizetype startA = i;
            qsizetype startB = j;
            while (startA < a.size() && a[startA] == QLatin1Char('0'))
                ++startA;
            while (startB < b.size() && b[startB] == QLatin1Char('0'))
                ++startB;
            qsizetype endA = startA;
            qsizetype endB = startB;
            while (endA < a.size() && IsDigit(a[endA]))
                ++endA;
            while (endB < b.size() && IsDigit(b[endB]))
                ++endB;
            if (endA - startA != endB - startB)
                return endA - startA < endB - startB ? -1 : 1;
            if (const int digits =
                    a.sliced(startA, endA - startA).compare(b.sliced(startB, endB - startB));
                digits != 0)
                return digits;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a[i].toCaseFolded();
        const QChar y = b[j].toCaseFolded();
        if (x != y)
            return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size() || j < b.size())
        return i < a.size() ? 1 : -1;
    // "a01" and "a1", "A" and "a": still one order.
    return a.compare(b);
}
