#pragma once
#include "engines/DigestAlgorithm.h"
#include "settings/AppState.h"
#include "workflow/BatchItem.h"
#include "workflow/BatchSource.h"
#include "workflow/ListSave.h"

#include <QElapsedTimer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class BatchRun;
struct BatchResult;
class FolderAudit;
class FileListModel;
class FileListProxy;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;
class RunStateLabel;
class WorkerWakeUp;

// A window of many files: every file a row with its size, its verdict and a
// value per algorithm chosen (the main window's three unless the user chose
// others; a checked list's own alone), read on all cores at once. Opened on several files, a
// folder, or a checksum list to check; it saves what it read as a checksum
// list. Its own top-level window, closed on its own; it deletes itself.
class frm_List : public QWidget {
    Q_OBJECT
public:
    // The columns' algorithms (and the hex case) are those of `state`.
    explicit frm_List(const AppState& state, QWidget* parent = nullptr);
    ~frm_List() override;

    // A new window, shown, reading the files, the folders' files or the
    // list's entries. A checked list's algorithm takes the place of the
    // window's in its row.
    // The columns chosen in the window are saved to `iniPath` (none: not saved).
    static frm_List* OpenFiles(const std::vector<std::string>& paths, const AppState& state,
                               const std::string& iniPath = {});
    static frm_List* Open(BatchSource source, const AppState& state,
                          const std::string& iniPath = {});
    // A new window, shown, taking over a run of files and folders that may
    // have started before it (its algorithms are the window's columns).
    static frm_List* OpenRun(std::unique_ptr<BatchRun> run, const AppState& state,
                             const std::string& iniPath = {});
    // A new window, shown, checking a list with a run of its rows
    // (BatchRun::OfCheckedList) that may have started before it.
    static frm_List* OpenChecked(std::unique_ptr<BatchRun> run, const AppState& state,
                                 const std::string& iniPath = {});
    // Where the columns chosen are saved; none: they are not.
    void SetSettingsFile(std::string iniPath) { m_iniPath = std::move(iniPath); }

    // Drops what the window shows and reads these rows.
    void Load(BatchSource source);
    // Reads the rows of a checksum list; false, with a message, when it
    // cannot be read or holds no checksum line. Its entries are read and
    // looked at off this thread, their rows shown as they come.
    bool CheckList(const std::string& listPath);
    // Stops the reading; finished rows stay (Esc, "停止"). Returns at once,
    // whatever read the walk or a worker is inside.
    void Stop();
    // Why a list named to check cannot be taken, in words.
    static QString ListFaultText(const ChecksumListLook& look);

    // Files are being listed or read, or the end has not been shown yet.
    bool Running() const;
    FileListModel* Model() const { return m_model; }
    // The rows in the order and choice shown (the table's model).
    FileListProxy* Shown() const { return m_proxy; }
    // The algorithms of the value columns, in their order.
    const std::vector<const DigestAlgorithm*>& Algorithms() const { return m_algorithms; }
    // Makes these algorithms (any of the table's) the value columns: the
    // choice is saved at once, and the rows are read again with them. An
    // empty choice changes nothing.
    void ChooseColumns(const std::vector<const DigestAlgorithm*>& algorithms);

signals:
    // The last row is done or the reading stopped.
    void finished();
    // The user chose the value columns (AppState::listAlgorithms).
    void columnsChosen(const std::vector<std::string>& names);

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Collect();
    void ShowProgress();
    void CopySelected();
    void SaveList();
    // The save's steps. Each question answered with a cancel stops it: the
    // failed checks (what of them is written), the files not read, the
    // list's path (and, for names outside its folder, the folder of them
    // all instead); then the write, its failure told; then the status line.
    struct ListSaveTarget {
        QString chosen;
        std::string path;
        ListSavePlan plan;
    };
    std::optional<FailedRowsSaved> AskFailedRows(const std::vector<ListSaveRow>& rows);
    bool AskUnfinished(const std::vector<ListSaveRow>& rows);
    std::optional<ListSaveTarget> ChooseSaveTarget(const std::vector<ListSaveRow>& rows,
                                                   std::size_t column,
                                                   const DigestAlgorithm& algorithm,
                                                   FailedRowsSaved failedRows);
    bool WriteList(const std::string& path, const std::string& text);
    static QString SavedText(const QString& chosen, const ListSavePlan& plan);
    // The rows as a saved list takes them.
    std::vector<ListSaveRow> SaveRows() const;
    // What the save asks before failed checks go into a list.
    // The signed lists' words above the table; hidden when none is signed.
    void ShowSignatures();
    static QString FailedCheckText(const FailedCheckCounts& counts);
    // What it says of the files a folder's audit found beside the list.
    static QString UnlistedText(const FailedCheckCounts& counts);
    void ChooseList();
    void UpdateButtons();
    // The summary line, in the problem colour and leading to the first
    // problem while there is one.
    void ShowSummary(const QString& text);
    // Selects the first problem row shown and scrolls to it.
    void GoToFirstProblem();
    // Drops the rows and the reading, and shows the run's rows, with its
    // algorithms as the columns; a checked list's row is the one saved.
    void Begin(std::unique_ptr<BatchRun> run, std::optional<HashRow> listRow);
    // A folder with its list, or a checked list's folder, once the run has
    // ended: false while its audit still reads.
    bool AuditDone();
    std::unique_ptr<FolderAudit> AuditOfRun() const;
    // Two files named together: the line above the table says whether they
    // are the same, once both are done.
    void ShowComparison();
    void BeginChecked(std::unique_ptr<BatchRun> run);
    // Lets the run go: stopped, told nothing more, and destroyed off this
    // thread (RetiredWork).
    void Retire();
    // The folder's audit goes as the run does.
    void RetireAudit();
    void ShowFolder(const std::string& folder, const std::string& listName);
    // The run's algorithms as the value columns: their widths, the chooser's
    // marks and the save's choice (the checked list's algorithm first).
    void ShowColumns(std::optional<HashRow> listRow);
    // The chooser's items: every algorithm of the table.
    void FillAlgorithmMenu();

    // Ctrl+F: a box under the table that finds rows by a part of their name.
    void CreateFindBar(QVBoxLayout* layout);
    void OpenFind();
    void CloseFind();
    void FindNext();
    void FindPrevious();
    // Makes the first row from the current one on (after `skip` rows, in
    // the direction given, wrapping round) whose name holds the find text the
    // current, selected row; false when no row does.
    bool Find(int skip, bool forward);

    AppState m_state;
    std::vector<const DigestAlgorithm*> m_algorithms;
    std::string m_iniPath;
    // The checked list's algorithm, the one its save offers first.
    std::optional<DigestKind> m_listKind;
    std::string m_folder;
    // The checked list the rows come from, as a path; empty for files and folders.
    std::string m_checkedList;
    std::unique_ptr<BatchRun> m_run;
    // What the folder's audit adds, after the run; null when none.
    std::unique_ptr<FolderAudit> m_audit;
    bool m_audited = false;
    // Stopped, and a worker has not ended yet (inside a read).
    bool m_stopping = false;
    // Rows are taken in at most every kCollectInterval while the workers
    // run: a view redrawn per finished row would cost more than the rows.
    QElapsedTimer m_lastCollect;
    // The finished rows taken last, kept for their room (FileBatch::TakeFinished).
    std::vector<BatchResult> m_results;
    QTimer* m_collectLater = nullptr;
    static constexpr int kCollectInterval = 40; // ms

    FileListModel* m_model = nullptr;
    FileListProxy* m_proxy = nullptr;
    QTableView* tblFiles = nullptr;
    QCheckBox* chkProblems = nullptr;
    // The summary line reads as a link to the first problem.
    bool m_summaryLeads = false;
    QProgressBar* prgTotal = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblSummary = nullptr;
    QLabel* lblSignature = nullptr;
    // Above the table, for exactly two files named: the same or not.
    QLabel* lblCompare = nullptr;
    // The run's state for scripts, hidden: "done FILES MS" once it ended.
    RunStateLabel* lblRunState = nullptr;
    QComboBox* cboAlgorithm = nullptr;
    QComboBox* cboFormat = nullptr;
    QLabel* lblAlgorithm = nullptr;
    QLabel* lblFormat = nullptr;
    QPushButton* cmdAlgorithms = nullptr;
    QMenu* mnuAlgorithms = nullptr;
    QPushButton* cmdCheckList = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdStop = nullptr;
    QWidget* fraFind = nullptr;
    QLineEdit* txtFind = nullptr;
    QLabel* lblFind = nullptr;
    WorkerWakeUp* m_wake = nullptr;
    QTimer* m_tick = nullptr;
};
