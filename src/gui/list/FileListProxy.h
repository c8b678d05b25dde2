#pragma once
#include <QSortFilterProxyModel>
#include <QStringView>

class FileListModel;

// The file list's rows as the window shows them: sorted by the column whose
// header was clicked (sizes as numbers, names naturally: "file2" before
// "file10"), and, when asked, only the rows whose verdict is a problem.
// Rows that arrive or finish while sorted or filtered take their places.
class FileListProxy : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit FileListProxy(FileListModel* model, QObject* parent = nullptr);

    void SetProblemsOnly(bool problemsOnly);
    bool ProblemsOnly() const { return m_problemsOnly; }
    // The first row shown whose verdict is a problem; invalid when none is.
    QModelIndex FirstProblem() const;

    // Digit runs compare by their numbers, the rest without regard to case;
    // names equal so compare as plain text. Negative, zero or positive.
    static int NaturalCompare(QStringView a, QStringView b);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    FileListModel* m_model;
    bool m_problemsOnly = false;
};
