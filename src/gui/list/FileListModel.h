#pragma once
#include "engines/DigestAlgorithm.h"
#include "workflow/FileBatch.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

class FileBatch;

// The rows of the file list window: one per file, filled in as the workers
// finish them. Holds plain values only; the verdicts are worded here.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The verdict before the long values, so that it shows without scrolling;
    // then one column per algorithm of the batch, from FirstValue on.
    enum Column { Name, Size, Verdict, FirstValue };
    // What a column sorts by: the size as a number (-1 when unknown), the
    // verdict by its rank (VerdictRank), every other column its text.
    static constexpr int SortRole = Qt::UserRole;

    explicit FileListModel(QObject* parent = nullptr);

    // No rows; the value columns are these algorithms, in this order, each
    // headed by its name.
    void Reset(const std::vector<const DigestAlgorithm*>& algorithms, bool lowerCase);
    int ValueColumnCount() const { return static_cast<int>(m_algorithms.size()); }
    const std::vector<const DigestAlgorithm*>& Algorithms() const { return m_algorithms; }
    // The batch's rows not shown yet, all still to be read.
    void AddRows(const FileBatch& batch);
    // Rows the workers finished; each result is moved into its row.
    void Finish(std::vector<BatchResult>& results);
    // What a folder's audit changed: rows added after the batch's (not read
    // yet), and results of rows old and new, each moved into its row.
    void AddAuditRows(const std::vector<BatchItem>& items);
    void Revise(std::vector<BatchResult>& results);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    bool Finished(int row) const { return m_rows[static_cast<std::size_t>(row)].finished; }
    const BatchResult& Result(int row) const {
        return m_rows[static_cast<std::size_t>(row)].result;
    }
    // The value of a row in a value column (0 the first) as shown; empty when none.
    QString Value(int row, int valueColumn) const;
    // A row as one line of text, its cells split by tabs.
    QString RowText(int row) const;
    // "12 个文件：11 一致，1 不一致": the rows and the finished rows' verdicts.
    // Then the files' own signatures that held or could not be checked ("2 个
    // 文件签名有效"; a bad one is a row "签名无效"), then each signed list once:
    // "；SHA256SUMS 签名有效（Debian CD signing key）".
    QString Summary() const;
    // The signed lists' words alone, one per list as first met; empty when
    // no finished row rests on a signed list.
    QString SignatureSummary() const;
    bool AnySignatureBad() const {
        return std::any_of(m_signatures.begin(), m_signatures.end(),
                           [](const ListSignature& signature) { return signature.Discredits(); });
    }
    // How a verdict reads in the result column.
    // How a verdict reads in the result column: what the lists said, then
    // the file's own signature.
    static QString VerdictText(const BatchResult& result);
    // Every verdict but "nothing to check it against" and "一致" is one the
    // user should look at, a verdict added later included.
    static bool IsProblem(BatchVerdict verdict) {
        return verdict != BatchVerdict::None && verdict != BatchVerdict::Match;
    }
    // A finished row whose verdict is a problem.
    bool IsProblem(int row) const;
    // The finished rows whose verdict is a problem.
    int ProblemCount() const;
    // The result column's order, problems first (each kind together), then
    // the rows that agree, those with nothing to check, and those not read yet.
    int VerdictRank(int row) const;
    // The result column's words take these colours (see VerdictMark::Colour).
    void SetVerdictColours(const QColor& agrees, const QColor& disagrees);

private:
    static QString ListVerdictText(const BatchResult& result);
    struct Row {
        QString name;
        std::int64_t size = -1;
        bool finished = false;
        BatchResult result;
    };
    // A row given, not read yet: its name as shown and its size when listed.
    static Row RowOf(const BatchItem& item);
    // What data() gives of a cell: its text, and what it sorts by.
    QString DisplayText(const QModelIndex& index) const;
    QVariant SortValue(const QModelIndex& index) const;
    // The result column's tool tip of a finished row: the whole verdict, the
    // list it rests on, and who signed; nothing when there is nothing to say.
    static QVariant VerdictToolTip(const BatchResult& result);
    // The result column's mark (DecorationRole) or colour (ForegroundRole) of
    // a finished row; nothing for a row not marked.
    QVariant VerdictMark(const BatchResult& result, int role) const;
    std::vector<Row> m_rows;
    // Finished rows by verdict, kept as they finish for the summary.
    std::map<BatchVerdict, int> m_verdictCounts;
    std::vector<const DigestAlgorithm*> m_algorithms;
    // The signatures of the lists the finished rows rest on, each once.
    std::vector<ListSignature> m_signatures;
    // Finished rows whose file's own signature held, and could not be checked.
    int m_fileSignaturesGood = 0;
    int m_fileSignaturesUnchecked = 0;
    void CountFileSignature(const BatchResult& result, int by);
    bool m_lowerCase = false;
    // The main window's marks: a check, a cross.
    QIcon m_agreesMark;
    QIcon m_problemMark;
    QColor m_agreesColour;
    QColor m_problemColour;
};
