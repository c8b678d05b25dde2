#pragma once
#include "settings/AppState.h"
#include "workflow/IFileView.h"
#include "workflow/TextDigestCache.h"
#include "workflow/WindowState.h"

#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct CompareValues;
class FileHeadStart;
class FileWork;
class IProgressTap;
class ProgressBand;
class ProgressBar;
class QAction;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class ResultField;
class TextPageValues;
class TextInputBox;
class VerdictMarks;
class WorkerWakeUp;

// The program's one long-lived window: three result rows, a file page and a
// text page, the progress band and the button row. The file runs report to
// its progress band; it shows what the file work tells it.
class frm_Main : public QWidget, private IFileView {
    Q_OBJECT
public:
    // The start-up sequence up to the font change: the file the command line
    // names (resolved by the program's entry; empty for none) is taken, the
    // settings are read from iniPath and the window is set up. Start() does
    // the rest.
    frm_Main(const std::string& cmdFile, const std::string& iniPath, QWidget* parent = nullptr);
    ~frm_Main() override;

    // The end of the start-up: hashes the command-line file with the window
    // already shown, or else opens on the text page when so set; shows the window.
    void Start();
    // Passes over the command-line file started before the window was built
    // (see FileHeadStart); given before Start.
    void GiveHeadStart(std::unique_ptr<FileHeadStart> headStart);

    // Hashes one file and shows its results on the file page. False when the
    // path names no regular file (nothing changes). A file that arrives while
    // a file computation runs stops it, as Esc does, and is hashed at once.
    // The passes run on worker threads and the call returns at once; the
    // results are shown when they are done (Busy() falls then).
    bool ShellCalcFileHash(const std::string& strFileName);
    // Stops the file computation under way (Esc); false when none ran.
    bool CancelFileWork();

    // The desktop session is ending: close at once, even in the middle of a
    // file, and save the settings.
    void EndSession();

    bool IsClosed() const { return m_bClosed; }
    // The settings were not saved at close because, run as root, a new
    // settings file or folder could not be given to the user whose folder
    // holds it.
    bool SettingsOwnerRefused() const { return m_bSettingsOwnerRefused; }
    // The settings Set.ini keeps.
    const AppState& State() const { return m_state; }
    // The page in front and the text page's bytes.
    const WindowState& Window() const { return m_window; }
    // A file computation runs.
    bool Busy() const;

    // How a modal dialog is run; exec() unless a test replaces it.
    using DialogRunner = std::function<void(QDialog&)>;
    void SetDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }
    // Every call the progress band makes on screen is also handed to the
    // tap (tests).
    void SetProgressTap(IProgressTap* tap);
    // How many times the text hashing has run.
    int TextHashRuns() const { return m_textHashRuns; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The window as designed, before the start-up changes it.
    void CreateControls();
    void CreateResultArea();
    void CreateFilePage();
    void CreateTextPage();
    void CreateBottomBand();
    void CreateMenus();
    void SetTabOrder();
    void ConnectHandlers();
    void InitSet();
    void ApplyFormFont();

    // Text page and page switch.
    void SwitchPage();
    void ShowPage(QGroupBox* front, QGroupBox* back);
    void CalcString();
    void optChar_Click(int index);
    void cmdPaste_Click();
    void cmdClear_Click();

    // Algorithm menus.
    // A row name longer than its designed box widens the boxes, and the
    // three value fields start after the widest.
    void FitRowNames();
    void ChooseAlgorithm(HashRow row, int index);

    // File computations, run by m_fileWork; the window shows what it is told.
    void ShowFilePage() override;
    void RepaintWindow() override;
    void ShowFileResults(const FileResults& results) override;
    void ShowDigest(HashRow row, const std::string& value) override;
    // Also the menus' own: the row's label and check mark.
    void ShowAlgorithm(HashRow row, std::int32_t index) override;
    void ShowVerdict(HashRow row, const std::optional<DigestVerdict>& verdict) override;
    void RestoreSetting(HashRow row, std::int32_t index) override;
    // The shown file's size as the file page and the report give it:
    // "[500字节]", "[None字节]" when unknown; empty while no file is shown.
    QString SizeText() const;
    // The three values the page in front shows and their algorithms' names,
    // in the case the setting asks for: what copy and compare take. The file
    // page's come from the file work, the text page's from its values; the
    // fields only display them.
    CompareValues ShownDigests() const;

    // Verifying without typing: Ctrl+V on the file page.
    bool PasteToVerify();

    // Button row and result actions.
    void cmdOpen_Click();
    void cmdCopy_Click();
    void cmdCopyHash_Click(int index);
    void cmdCompare_Click();
    void cmdSet_Click();
    void cmdAbout_Click();

private:
    AppState m_state;
    WindowState m_window;
    std::string m_iniPath;
    std::string strCmdFile;
    // The text page's values, following each change of txtString, and the
    // last ones shown.
    std::unique_ptr<TextPageValues> m_textValues;
    TextDigestCache::Values m_textShown;

    // Controls.
    QGroupBox* fraHash = nullptr;
    std::array<QGroupBox*, 6> fraMain{};
    std::array<QLabel*, 6> lblMain{};
    QPushButton* cmdMDType = nullptr;
    QPushButton* cmdSHAType = nullptr;
    ResultField* txtMd5 = nullptr;
    ResultField* txtSha1 = nullptr;
    ResultField* txtCrc32 = nullptr;
    std::array<QPushButton*, 3> cmdCopyHash{};
    QGroupBox* fraCalcFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QLineEdit* txtCreateTime = nullptr;
    QLineEdit* txtModifyTime = nullptr;
    QGroupBox* fraCalcText = nullptr;
    TextInputBox* txtString = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdPaste = nullptr;
    std::array<QRadioButton*, 2> optChar{};
    ProgressBand* m_band = nullptr;
    ProgressBar* picProgress = nullptr;
    QLabel* lblProgress = nullptr;
    QPushButton* cmdOpen = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdCompare = nullptr;
    QPushButton* cmdSet = nullptr;
    QPushButton* cmdType = nullptr;
    QPushButton* cmdAbout = nullptr;
    QMenu* mnuMDHash = nullptr;
    QMenu* mnuSHAHash = nullptr;
    // One item per algorithm of the row, in the table's order.
    std::vector<QAction*> mnuMDType;
    std::vector<QAction*> mnuSHAType;
    // The verdict marks of the three value fields.
    std::unique_ptr<VerdictMarks> m_verdictMarks;

    // Wakes the GUI thread when a worker has got further; the file work
    // then shows it. Declared before the file work, which goes first.
    WorkerWakeUp* m_wake = nullptr;
    std::unique_ptr<FileWork> m_fileWork;

    bool m_bClosed = false;
    bool m_bSettingsOwnerRefused = false;
    bool m_bSessionEnding = false;
    bool m_bPlaced = false;
    DialogRunner m_runDialog;
    int m_textHashRuns = 0;
};
