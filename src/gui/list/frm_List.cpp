/*
 * A window that reads a batch of files, shows their digests and verdicts row by row, and saves
 * them as a checksum list. Every way of opening it ends in Begin, which replaces the run and
 * starts the tick. The workers' notice only wakes the window; Collect then moves finished results
 * into the model and, once the run has ended, lets AuditDone compare the folder before the end is
 * shown. An active tick is what counts as running. Rows of the run, the audit and the model are
 * matched by index, and an old run is handed to RetiredWork rather than waited for.
 */
#include "gui/list/frm_List.h"

#include "gui/list/FileListModel.h"
#include "gui/list/FileListProxy.h"
#include "gui/toolkit/ButtonKeys.h"
#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/ReadFailureText.h"
#include "gui/toolkit/ReadSpeedText.h"
#include "gui/toolkit/RunStateLabel.h"
#include "gui/toolkit/UiSeams.h"
#include "gui/toolkit/VerdictMark.h"
#include "gui/toolkit/WindowKeys.h"
#include "gui/toolkit/WorkerWakeUp.h"
#include "gui/toolkit/mod_WindowServices.h"
#include "platform/AtomicFile.h"
#include "platform/RetiredWork.h"
#include "settings/CommandLine.h"
#include "settings/mod_Config.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListWriter.h"
#include "workflow/FileBatch.h"
#include "workflow/FolderAudit.h"
#include "workflow/TwoFileComparison.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <set>
#include <sys/stat.h>

namespace {

// The bar counts in thousandths, not bytes: QProgressBar takes int values, which a byte total can
// exceed.
constexpr int kProgressSteps = 1000;

QString PathText(const std::string& path) {
    return QString::fromStdString(DisplayName(path));
}

// "0.21 秒", "12.5 秒", then as a duration ("1:05").
QString TimeTaken(qint64 milliseconds) {
    // The precision drops as the time grows: 210 ms shows two decimals, 12500 ms one, and from
    // 60000 ms on whole seconds go to Duration.
    if (milliseconds >= 60'000)
        return ReadSpeedText::Duration(milliseconds / 1000);
    // A free function has no tr() of its own, so the class's translation context is named here.
    return QCoreApplication::translate("frm_List", "%1 秒")
        .arg(QLocale().toString(static_cast<double>(milliseconds) / 1000.0, 'f',
                                milliseconds < 10'000 ? 2 : 1));
}

} // namespace

// Builds and connects the widgets but starts nothing. m_run stays null until Begin, so whatever a
// signal or a key can reach must cope with a window that has no run.
frm_List::frm_List(const AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("frm_List"));
    // Closing the window deletes it, which runs the destructor and retires the run. A pointer
    // returned by one of the Open functions is good only until then.
    setAttribute(Qt::WA_DeleteOnClose);
    // Keeps it a window of its own even when a parent is given; without the flag it would be drawn
    // inside that parent.
    setWindowFlag(Qt::Window);
    // Opened from a main window kept on top, it would go behind that window.
    SetTopMost(this, state.bAlwaysOnTop);
    setWindowTitle(tr("文件列表"));

    m_model = new FileListModel(this);
    m_proxy = new FileListProxy(m_model, this);
    tblFiles = new QTableView(this);
    tblFiles->setObjectName(QStringLiteral("tblFiles"));
    tblFiles->setAccessibleName(tr("文件"));
    tblFiles->setModel(m_proxy);
    // In the walk's order until a header is clicked; a third click brings
    // that order back.
    tblFiles->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    tblFiles->horizontalHeader()->setSortIndicatorClearable(true);
    // Turning this on sorts at once by the header's present indicator, so the indicator has to be
    // cleared first. Column -1 makes the proxy keep the source order.
    tblFiles->setSortingEnabled(true);
    {
        // The colours are worked out against the table's background, as that is what the verdicts
        // are drawn on.
        const QColor base = tblFiles->palette().color(QPalette::Base);
        m_model->SetVerdictColours(VerdictMark::Colour(true, base),
                                   VerdictMark::Colour(false, base));
    }
    tblFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    tblFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tblFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblFiles->setWordWrap(false);
    // Tab leaves the table for the buttons; the arrows move within it.
    tblFiles->setTabKeyNavigation(false);
    tblFiles->verticalHeader()->hide();
    // Fixed row heights and column widths: nothing is measured per row, so
    // a hundred thousand rows cost no more to show than a screenful.
    tblFiles->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tblFiles->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    tblFiles->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    tblFiles->horizontalHeader()->setStretchLastSection(true);

    prgTotal = new QProgressBar(this);
    prgTotal->setObjectName(QStringLiteral("prgTotal"));
    prgTotal->setAccessibleName(tr("总进度"));
    prgTotal->setRange(0, kProgressSteps);
    prgTotal->setValue(0);
    lblProgress = new QLabel(this);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    lblSummary = new QLabel(this);
    lblSummary->setObjectName(QStringLiteral("lblSummary"));
    // A QLabel has no clicked signal: eventFilter turns a left button release on it into a jump to
    // the first problem.
    lblSummary->installEventFilter(this);
    lblRunState = new RunStateLabel(this);
    // Who signed the lists the rows were checked against, once for them all.
    lblSignature = new QLabel(this);
    lblSignature->setObjectName(QStringLiteral("lblSignature"));
    lblSignature->setWordWrap(true);
    lblSignature->hide();
    lblCompare = new QLabel(this);
    lblCompare->setObjectName(QStringLiteral("lblCompare"));
    lblCompare->setAccessibleDescription(lblCompare->objectName());
    // Being hidden is also a state: ShowComparison does its work only while this label is hidden,
    // and Begin hides it again for the next run.
    lblCompare->hide();
    chkProblems = new QCheckBox(tr("只看问题"), this);
    chkProblems->setObjectName(QStringLiteral("chkProblems"));

    // Which values the rows show and compute: any of the table's algorithms.
    cmdAlgorithms = new QPushButton(tr("算法…"), this);
    cmdAlgorithms->setObjectName(QStringLiteral("cmdAlgorithms"));
    cmdAlgorithms->setAccessibleName(tr("算法"));
    mnuAlgorithms = new QMenu(cmdAlgorithms);
    mnuAlgorithms->setObjectName(QStringLiteral("mnuAlgorithms"));
    mnuAlgorithms->setAccessibleName(cmdAlgorithms->accessibleName());
    // At the pointer for a click, under the button from the keyboard.
    connect(cmdAlgorithms, &QPushButton::clicked, this,
            [this] { mnuAlgorithms->popup(ButtonKeys::MenuPlace(cmdAlgorithms)); });
    FillAlgorithmMenu();
    cmdCheckList = new QPushButton(tr("校验清单…"), this);
    cmdCheckList->setObjectName(QStringLiteral("cmdCheckList"));
    cboAlgorithm = new QComboBox(this);
    cboAlgorithm->setObjectName(QStringLiteral("cboAlgorithm"));
    cboFormat = new QComboBox(this);
    cboFormat->setObjectName(QStringLiteral("cboFormat"));
    // On Linux a screen reader says a combo box's current item as its name
    // and takes what it is for from the label beside it.
    lblAlgorithm = new QLabel(tr("保存的算法"), this);
    lblAlgorithm->setObjectName(QStringLiteral("lblAlgorithm"));
    lblAlgorithm->setBuddy(cboAlgorithm);
    cboAlgorithm->setAccessibleName(SpokenCaption(lblAlgorithm->text()));
    lblFormat = new QLabel(tr("格式"), this);
    lblFormat->setObjectName(QStringLiteral("lblFormat"));
    lblFormat->setBuddy(cboFormat);
    cboFormat->setAccessibleName(SpokenCaption(lblFormat->text()));
    // The style travels as the item's data, which SaveList casts back, so neither the texts nor
    // the order of the entries matter to the save.
    cboFormat->addItem(tr("GNU 格式"), static_cast<int>(ChecksumListStyle::Gnu));
    cboFormat->addItem(tr("BSD 格式"), static_cast<int>(ChecksumListStyle::Bsd));
    cmdSave = new QPushButton(tr("保存为…"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdCopy = new QPushButton(tr("复制"), this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopy"));
    cmdStop = new QPushButton(tr("停止"), this);
    cmdStop->setObjectName(QStringLiteral("cmdStop"));
    for (QWidget* control : std::initializer_list<QWidget*>{
             tblFiles, prgTotal, lblProgress, lblSummary, chkProblems, cmdAlgorithms, cmdCheckList,
             cboAlgorithm, cboFormat, cmdSave, cmdCopy, cmdStop})
        control->setAccessibleDescription(control->objectName());

    auto* progressRow = new QHBoxLayout;
    progressRow->addWidget(prgTotal, 1);
    progressRow->addWidget(cmdStop);
    auto* actionRow = new QHBoxLayout;
    actionRow->addWidget(chkProblems);
    actionRow->addWidget(lblSummary, 1);
    actionRow->addWidget(cmdAlgorithms);
    actionRow->addWidget(cmdCheckList);
    actionRow->addWidget(cmdCopy);
    actionRow->addWidget(lblAlgorithm);
    actionRow->addWidget(cboAlgorithm);
    actionRow->addWidget(lblFormat);
    actionRow->addWidget(cboFormat);
    actionRow->addWidget(cmdSave);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblSignature);
    layout->addWidget(lblCompare);
    layout->addWidget(tblFiles, 1);
    layout->addLayout(progressRow);
    layout->addWidget(lblProgress);
    layout->addLayout(actionRow);
    CreateFindBar(layout);
    // Reading order: the table, its find box, the progress row, the action row.
    QWidget* const tabOrder[] = {tblFiles,     txtFind, cmdStop,      chkProblems, cmdAlgorithms,
                                 cmdCheckList, cmdCopy, cboAlgorithm, cboFormat,   cmdSave};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    m_wake = new WorkerWakeUp(this);
    connect(m_wake, &WorkerWakeUp::woken, this, &frm_List::Collect);
    // Collect starts this when it is called too soon after its last round, so results that were
    // put off are taken in as soon as the interval is over.
    m_collectLater = new QTimer(this);
    m_collectLater->setSingleShot(true);
    connect(m_collectLater, &QTimer::timeout, this, &frm_List::Collect);
    m_tick = new QTimer(this);
    m_tick->setInterval(250);
    // The workers tell of finished rows only now and then: the tick takes in
    // those that finished since.
    connect(m_tick, &QTimer::timeout, this, [this] {
        Collect();
        // Collect may just have ended the run and stopped the tick. It has then drawn the final
        // progress itself.
        if (m_tick->isActive())
            ShowProgress();
    });

    connect(cmdStop, &QPushButton::clicked, this, &frm_List::Stop);
    connect(cmdCopy, &QPushButton::clicked, this, &frm_List::CopySelected);
    connect(cmdSave, &QPushButton::clicked, this, &frm_List::SaveList);
    connect(cmdCheckList, &QPushButton::clicked, this, &frm_List::ChooseList);
    connect(chkProblems, &QCheckBox::toggled, m_proxy, &FileListProxy::SetProblemsOnly);
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, [this] {
        // Esc in the find box closes it; anywhere else it stops the reading.
        if (txtFind->hasFocus())
            CloseFind();
        else
            Stop();
    });
    // A shortcut works even while the button for the same action is disabled, so a method that may
    // not run at any time has to check for itself, as SaveList does.
    const struct {
        QKeyCombination key;
        void (frm_List::*action)();
    } keys[] = {{Qt::CTRL | Qt::Key_O, &frm_List::ChooseList},
                {Qt::CTRL | Qt::Key_S, &frm_List::SaveList},
                {Qt::CTRL | Qt::Key_F, &frm_List::OpenFind},
                {QKeyCombination(Qt::Key_F3), &frm_List::FindNext},
                {Qt::SHIFT | Qt::Key_F3, &frm_List::FindPrevious}};
    for (const auto& key : keys)
        connect(new QShortcut(QKeySequence(key.key), this), &QShortcut::activated, this,
                key.action);
    WindowKeys::Install(this);
    auto* copy = new QShortcut(QKeySequence::Copy, tblFiles);
    // Limited to the table's own focus, so that Ctrl+C in the find box still copies the text
    // selected there.
    copy->setContext(Qt::WidgetShortcut);
    connect(copy, &QShortcut::activated, this, &frm_List::CopySelected);

    // A window still open when the program ends (the session closes) lets
    // its workers go before anything they use is torn down.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        RetireAudit();
        Retire();
        m_tick->stop();
    });

    resize(900, 520);
    UpdateButtons();
}

// Workers can outlive the window, and their notice holds m_wake, a child of this window. Both
// calls clear that notice here, before QWidget's destructor deletes the children.
frm_List::~frm_List() {
    RetireAudit();
    Retire();
}

void frm_List::RetireAudit() {
    if (!m_audit)
        return;
    // As the run goes: its files' reading ends on its own, off this thread.
    m_audit->Stop();
    // There is a follow-up only when the audit had more files to read. Its notice points at this
    // window's wake-up just as the main run's does, so it must be cleared before the audit is let
    // go.
    if (BatchRun* followUp = m_audit->FollowUp())
        followUp->SetNotify(nullptr);
    RetiredWork::Retire(std::move(m_audit));
}

void frm_List::Retire() {
    if (!m_run)
        return;
    // Nothing reports to this window once this returns; the walk and the
    // workers end on their own, and a read stuck on a stalled mount holds
    // up no window.
    m_run->Stop();
    m_run->SetNotify(nullptr);
    RetiredWork::Retire(std::move(m_run));
}

frm_List* frm_List::OpenFiles(const std::vector<std::string>& paths, const AppState& state,
                              const std::string& iniPath) {
    return OpenRun(BatchRun::OfFiles(paths, state), state, iniPath);
}

frm_List* frm_List::OpenRun(std::unique_ptr<BatchRun> run, const AppState& state,
                            const std::string& iniPath) {
    auto* window = new frm_List(state);
    window->SetSettingsFile(iniPath);
    // Begun before it is shown, the window's first frame has its columns
    // and, where the walk already found it, its folder in the title.
    window->Begin(std::move(run), std::nullopt);
    window->show();
    return window;
}

// Replaces whatever the window shows with a new run. The old audit and tick stop first, then the
// model is emptied, and only then does the old run go. m_run must be set before Collect or
// ShowProgress can show anything of the new run. listRow, when given, is the row of the checked
// list's algorithm and only steers which one the save box offers.
void frm_List::Begin(std::unique_ptr<BatchRun> run, std::optional<HashRow> listRow) {
    RetireAudit();
    // With the flag left set from the run before, AuditDone would return at once and the new run
    // would get no audit.
    m_audited = false;
    lblCompare->hide();
    m_tick->stop();
    // The model's value columns and m_algorithms are the same list in the same order. ShowColumns
    // and SaveList rely on that when they use one index for both.
    m_algorithms = run->Algorithms();
    m_model->Reset(m_algorithms, m_state.bLowerHash);
    // The old run goes once its rows are no longer shown.
    Retire();
    ShowColumns(listRow);
    ShowSummary(QString());

    m_run = std::move(run);
    m_stopping = false;
    // Captures the wake-up object, not the window. Retire takes the notice back before that object
    // can be deleted.
    m_run->SetNotify([wake = m_wake] { wake->Wake(); });
    m_run->Start();
    // The walk may have found the folder already, and the title then has it at once. If not, a
    // later Collect asks again.
    if (const std::optional<std::string> folder = m_run->TakeFolder())
        ShowFolder(*folder, {});
    // An invalid timer lets the first Collect through without waiting for an interval to pass.
    m_lastCollect.invalidate();
    // From here on Running() is true, so UpdateButtons has to come after this to enable the stop
    // button and disable saving.
    m_tick->start();
    lblRunState->ShowRunning();
    // A run started before this window was built has done some of its work
    // untold: the first look takes that in, from the event loop.
    m_wake->Wake();
    ShowProgress();
    UpdateButtons();
}

// Sets the column widths, ticks the algorithm menu and refills the save box, all from
// m_algorithms. ChooseColumns also calls it alone when a choice cannot be applied to the present
// rows, to bring the menu back to the columns shown.
void frm_List::ShowColumns(std::optional<HashRow> listRow) {
    // Wide enough for the longest value of each column, measured once.
    const QFontMetrics metrics = tblFiles->fontMetrics();
    tblFiles->setColumnWidth(FileListModel::Name, metrics.horizontalAdvance(QLatin1Char('M')) * 24);
    tblFiles->setColumnWidth(FileListModel::Size,
                             metrics.horizontalAdvance(QStringLiteral("000,000,000,000")));
    // The mark stands before the words.
    tblFiles->setColumnWidth(FileListModel::Verdict,
                             metrics.horizontalAdvance(tr("无法读取：不是普通文件")) +
                                 tblFiles->iconSize().width() + 16);
    // Two hex digits per byte, for 32 bytes at most: a 20-byte digest gets room for 40 characters,
    // a 64-byte one for 64, and the user can widen the column to see the rest.
    for (std::size_t i = 0; i < m_algorithms.size(); ++i)
        tblFiles->setColumnWidth(
            FileListModel::FirstValue + static_cast<int>(i),
            metrics.horizontalAdvance(QString(
                static_cast<qsizetype>(std::min<std::size_t>(m_algorithms[i]->digestSize, 32) * 2),
                QLatin1Char('D'))) +
                12);
    // setChecked emits toggled but not triggered, and the menu listens to triggered, so ticking
    // the items here does not start another change of columns.
    for (QAction* item : mnuAlgorithms->actions())
        item->setChecked(std::find(m_algorithms.begin(), m_algorithms.end(),
                                   item->data().value<const void*>()) != m_algorithms.end());
    // The save offers the checked list's algorithm, else the first of its
    // row, else the first SHA column, else the first column.
    cboAlgorithm->clear();
    // -1 means that nothing fitted yet. The loop in offer also tests this, so once a column is
    // found the later offers change nothing and the calls below stand in order of preference.
    int offered = -1;
    const auto offer = [&](auto&& fits) {
        for (std::size_t i = 0; offered < 0 && i < m_algorithms.size(); ++i)
            if (fits(*m_algorithms[i]))
                offered = static_cast<int>(i);
    };
    // The item's data is the index into m_algorithms, which SaveList reads back as the column to
    // save.
    for (std::size_t i = 0; i < m_algorithms.size(); ++i)
        cboAlgorithm->addItem(
            m_model->headerData(FileListModel::FirstValue + static_cast<int>(i), Qt::Horizontal)
                .toString(),
            static_cast<int>(i));
    if (m_listKind)
        offer([this](const DigestAlgorithm& a) {
            return a.row == m_listKind->row && a.index == m_listKind->index;
        });
    if (listRow)
        offer([row = *listRow](const DigestAlgorithm& a) { return a.row == row; });
    offer([](const DigestAlgorithm& a) { return a.row == HashRow::SHA; });
    // Without a checked list, if the second column is the first one of the SHA row, offered is 1.
    // If no offer fitted, the maximum of -1 and 0 picks the first column.
    cboAlgorithm->setCurrentIndex(std::max(offered, 0));
}

void frm_List::FillAlgorithmMenu() {
    // The table's rows as they are, so an algorithm added to it shows here too.
    for (const DigestAlgorithm& algorithm : DigestTable()) {
        QAction* item = mnuAlgorithms->addAction(QString::fromLatin1(
            algorithm.name.data(), static_cast<qsizetype>(algorithm.name.size())));
        item->setCheckable(true);
        // The entry's address is its identity: ShowColumns and ChooseColumns compare addresses, so
        // the table's entries must stay where they are for as long as the menu lives.
        item->setData(QVariant::fromValue(static_cast<const void*>(&algorithm)));
        connect(item, &QAction::triggered, this, [this, item](bool checked) {
            std::vector<const DigestAlgorithm*> chosen;
            for (QAction* other : mnuAlgorithms->actions())
                if (other == item ? checked : other->isChecked())
                    chosen.push_back(
                        static_cast<const DigestAlgorithm*>(other->data().value<const void*>()));
            if (chosen.empty()) {
                // One column at least: the last one stays.
                item->setChecked(true);
                return;
            }
            ChooseColumns(chosen);
        });
    }
}

void frm_List::ChooseColumns(const std::vector<const DigestAlgorithm*>& algorithms) {
    // Walks the table, not the choice, so the columns take the table's order whatever order the
    // caller gave. Pointers that are not in the table drop out.
    std::vector<const DigestAlgorithm*> chosen;
    for (const DigestAlgorithm& algorithm : DigestTable())
        if (std::find(algorithms.begin(), algorithms.end(), &algorithm) != algorithms.end())
            chosen.push_back(&algorithm);
    if (chosen.empty() || chosen == m_algorithms)
        return;
    m_state.listAlgorithms = AlgorithmNames(chosen);
    // Saved at once, over what the file holds now: other windows' settings
    // saved meanwhile stay as they are.
    if (!m_iniPath.empty()) {
        AppState saved;
        LoadSettings(saved, m_iniPath);
        saved.listAlgorithms = m_state.listAlgorithms;
        SaveSettings(saved, m_iniPath);
    }
    emit columnsChosen(m_state.listAlgorithms);
    // The rows are read again, each file once, for the columns chosen.
    if (!m_checkedList.empty()) {
        CheckList(m_checkedList);
    } else if (m_run && !m_run->Paths().empty()) {
        // The new run is made from the old one's paths and start folder while m_run is still
        // there; Begin retires it afterwards.
        Begin(std::make_unique<BatchRun>(m_run->Paths(), m_run->StartFolder(),
                                         ListAlgorithms(m_state, std::nullopt)),
              std::nullopt);
    } else {
        // Rows given beforehand are not known again: the choice holds for
        // the next list, and the chooser shows what these rows hold.
        ShowColumns(std::nullopt);
    }
}

// Sets more than the title: m_folder is also where the save dialog starts and the folder an audit
// looks at.
void frm_List::ShowFolder(const std::string& folder, const std::string& listName) {
    m_folder = folder;
    setWindowTitle(listName.empty() ? tr("文件列表 - %1").arg(PathText(folder))
                                    : tr("校验清单 - %1").arg(PathText(listName)));
}

frm_List* frm_List::Open(BatchSource source, const AppState& state, const std::string& iniPath) {
    auto* window = new frm_List(state);
    window->SetSettingsFile(iniPath);
    window->show();
    window->Load(std::move(source));
    return window;
}

void frm_List::Load(BatchSource source) {
    ShowFolder(source.folder, source.listName);
    // A source without a list clears the path, so a later change of columns does not go back to an
    // earlier list. The root folder already ends in a slash: "/" and "SUMS" give "/SUMS", while
    // "/srv" and "SUMS" give "/srv/SUMS".
    m_checkedList = source.listName.empty()
                        ? std::string()
                        : source.folder + (source.folder == "/" ? "" : "/") + source.listName;
    // ShowColumns tries this exact algorithm before it settles for another one of the same row.
    m_listKind = source.listKind;
    std::optional<HashRow> listRow;
    if (source.listKind)
        listRow = source.listKind->row;
    Begin(std::make_unique<BatchRun>(std::move(source.items),
                                     ListAlgorithms(m_state, source.listKind)),
          listRow);
}

frm_List* frm_List::OpenChecked(std::unique_ptr<BatchRun> run, const AppState& state,
                                const std::string& iniPath) {
    auto* window = new frm_List(state);
    window->SetSettingsFile(iniPath);
    window->BeginChecked(std::move(run));
    window->show();
    return window;
}

// The run must have been made from a checked list, since CheckedFrom() is dereferenced. The list
// belongs to the run, so all that is needed of it is read before the run is moved into Begin.
void frm_List::BeginChecked(std::unique_ptr<BatchRun> run) {
    const CheckedList& list = *run->CheckedFrom();
    ShowFolder(list.folder, list.name);
    m_checkedList = list.path;
    std::optional<HashRow> listRow;
    if (list.kind)
        listRow = list.kind->row;
    Begin(std::move(run), listRow);
}

QString frm_List::ListFaultText(const ChecksumListLook& look) {
    switch (look.fault) {
    case CheckListFault::None:
    // Both go to the last line, which words the system's error for the read.
    case CheckListFault::Unreadable:
        break;
    case CheckListFault::Folder:
        return tr("这是一个文件夹，不是校验清单");
    case CheckListFault::NotRegular:
        return tr("这不是普通文件，不能作为校验清单读取");
    case CheckListFault::TooLarge:
        // The shift by 20 turns bytes into whole MB: 67108864 gives 64.
        return tr("清单大于 %1 MB，不能读取").arg(look.limit >> 20);
    case CheckListFault::NoChecksumLines:
        return tr("清单中没有可用的校验值");
    }
    return tr("无法读取清单：%1").arg(ReadFailureText::Reason(look.error));
}

// Looks before it replaces anything: on a fault the reason is shown, false is returned and the
// present run and rows stay as they are. A name without a folder is looked up from the current
// one.
bool frm_List::CheckList(const std::string& listPath) {
    // A quick look; the entries are read and looked at by the run's walk.
    ChecksumListLook look = LookAtChecksumList(listPath, CurrentFolder());
    if (look.fault != CheckListFault::None) {
        UiSeams::Current().MessageBox(this, ListFaultText(look), tr("提示"));
        return false;
    }
    BeginChecked(BatchRun::OfCheckedList(std::move(look.list), m_state));
    return true;
}

void frm_List::Stop() {
    // An audit starts only after the main run has ended, so its follow-up may be all that is still
    // reading.
    if (m_audit)
        m_audit->Stop();
    if (!m_run)
        return;
    m_run->Stop();
    // A worker inside a read that does not return ends only when it does:
    // until then the window says it is stopping, and closes at once.
    if (Running() && !m_stopping) {
        // Set once for each run, so a second stop, such as Esc followed by closing the window,
        // changes nothing more. Begin clears it.
        m_stopping = true;
        ShowProgress();
        UpdateButtons();
    }
}

bool frm_List::Running() const {
    // Until the window has shown the end, not merely until the workers ended.
    // The run ends its walk before its workers, and the tick stops only
    // once the workers have ended.
    return m_tick->isActive();
}

void frm_List::closeEvent(QCloseEvent* event) {
    // Stopped, not waited for: the window goes (and its run is retired) at once.
    Stop();
    event->accept();
}

// Takes finished results into the model, spaced by kCollectInterval while the run goes on. The
// wake-up, the late timer and the tick all lead here, so it must bear being called at any time and
// with nothing new. The end is shown once, because the block that shows it needs an active tick
// and stops it.
void frm_List::Collect() {
    if (!m_run)
        return;
    if (const std::optional<std::string> folder = m_run->TakeFolder())
        ShowFolder(*folder, {});
    FileBatch& batch = m_run->Batch();
    // Read before the results are taken: when it is true, no worker adds another and this round
    // gets the rest. Read afterwards, it could be true while a result that finished in between was
    // still waiting.
    const bool ended = batch.Ended();
    if (!ended && m_lastCollect.isValid() && !m_lastCollect.hasExpired(kCollectInterval)) {
        // An armed timer is left alone. Starting it again at each wake-up would be needless, as it
        // already runs out when the interval does.
        if (!m_collectLater->isActive())
            m_collectLater->start(
                static_cast<int>(std::max<qint64>(0, kCollectInterval - m_lastCollect.elapsed())));
        return;
    }
    m_collectLater->stop();
    m_lastCollect.start();
    // Taken before the rows are counted: every result then has its row.
    m_results = batch.TakeFinished(std::move(m_results));
    m_model->AddRows(batch);
    m_model->Finish(m_results);
    ShowComparison();
    ShowSummary(m_model->Summary());
    if (ended && m_tick->isActive()) {
        // False while the audit's follow-up still reads. The tick stays active, so the window
        // still counts as running and a later round asks again.
        if (!AuditDone())
            return;
        // Makes Running() false, so it has to come before UpdateButtons and before finished() is
        // emitted to anyone who then looks at the window's state.
        m_tick->stop();
        // Every row is taken in by now, so the state tells of all of them.
        const std::size_t done = batch.RowsDone();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - m_run->StartedAt())
                                 .count();
        if (done < batch.RowCount())
            lblRunState->ShowCancelled(done, elapsed);
        else
            lblRunState->ShowDone(done, elapsed);
        ShowProgress();
        UpdateButtons();
        emit finished();
    }
}

void frm_List::ShowProgress() {
    if (!m_run)
        return;
    // By now the main run's figures are final, so only the follow-up's count of files read is
    // shown and the bar stays where it was.
    if (const BatchRun* followUp = m_audit ? m_audit->FollowUp() : nullptr) {
        lblProgress->setText(tr("正在读取清单以外的文件：%n 个", nullptr,
                                static_cast<int>(followUp->Batch().RowsDone())));
        return;
    }
    const FileBatch& batch = m_run->Batch();
    const std::size_t total = batch.RowCount();
    const std::size_t done = batch.RowsDone();
    const std::uint64_t bytesTotal = batch.BytesTotal();
    // Capped at the total, so the share cannot pass 1 even if more bytes were read than were
    // listed.
    const std::uint64_t bytesDone = std::min(batch.BytesDone(), bytesTotal);
    // By bytes when there are any, else by rows, else full. 300 of 1200 bytes give 0.25 and a bar
    // value of 250; three of four empty files give 0.75; a batch without rows gives 1.
    const double share = bytesTotal > 0
                             ? static_cast<double>(bytesDone) / static_cast<double>(bytesTotal)
                         : total > 0 ? static_cast<double>(done) / static_cast<double>(total)
                                     : 1.0;
    const bool ended = batch.Ended();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - m_run->StartedAt())
                             .count();
    // Once every row is done the bar is full even if fewer bytes were read than listed, as when a
    // file could not be read.
    prgTotal->setValue(ended && done == total ? kProgressSteps
                                              : static_cast<int>(share * kProgressSteps));
    const QString files = tr("%1/%2 个文件").arg(done).arg(total);
    if (ended) {
        lblProgress->setText(done < total ? tr("%1，已停止").arg(files)
                                          : tr("%1，完成，用时 %2").arg(files, TimeTaken(elapsed)));
        return;
    }
    // Asked before the listing state, so that a stop during the walk is seen at once.
    if (m_stopping) {
        lblProgress->setText(tr("%1，正在停止…").arg(files));
        return;
    }
    if (!batch.RowsComplete()) {
        // The total grows while the walk goes on: no share, no time left yet.
        prgTotal->setValue(0);
        lblProgress->setText(tr("%1，正在列出文件…").arg(files));
        return;
    }
    const QString speed = ReadSpeedText::SpeedAndTimeLeft(bytesDone, bytesTotal, elapsed);
    lblProgress->setText(speed.isEmpty() ? files : tr("%1，%2").arg(files, speed));
}

void frm_List::CopySelected() {
    // In the order shown.
    std::set<int> rows;
    // A selected row gives one index per column. The set drops the repeats and keeps the proxy's
    // rows ascending, whatever order they were selected in.
    for (const QModelIndex& index : tblFiles->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.empty())
        return;
    QString text;
    // The selection counts in the proxy's rows and RowText in the model's, which differ once the
    // table is sorted or filtered.
    for (int row : rows)
        text += m_model->RowText(m_proxy->mapToSource(m_proxy->index(row, 0)).row()) +
                QLatin1Char('\n');
    UiSeams::Current().SetClipboardText(text);
}

// Pairs each row's item with its result for the save. The pairs are pointers into the batch, the
// audit and the model, so they must not be kept past a change to any of these.
std::vector<ListSaveRow> frm_List::SaveRows() const {
    std::vector<ListSaveRow> rows;
    const std::size_t batchRows = m_run->Batch().RowCount();
    for (int i = 0; i < m_model->rowCount(); ++i) {
        // With 10 batch rows, row 12 is the audit's added item 2. Rows past the batch's come only
        // from an audit, so m_audit is set whenever that branch is taken.
        const auto row = static_cast<std::size_t>(i);
        // The rows an audit added come after the batch's.
        const BatchItem& item =
            row < batchRows ? m_run->Batch().Item(row) : m_audit->Added(row - batchRows);
        // A null result marks a row that was not read, which is what AskUnfinished counts.
        rows.push_back({&item, m_model->Finished(i) ? &m_model->Result(i) : nullptr});
    }
    return rows;
}

// Decides what the ended run is compared with. Null means that there is nothing to audit: the run
// was stopped, the checked list names no file in a subfolder, or the run did not start from a
// single folder.
std::unique_ptr<FolderAudit> frm_List::AuditOfRun() const {
    const FileBatch& batch = m_run->Batch();
    // A stopped run's rows are no folder as it stands.
    if (batch.RowsDone() < batch.RowCount())
        return nullptr;
    if (!m_checkedList.empty()) {
        // A list of a folder's tree (entries in its subfolders) is audited
        // against the folder; a list of a few downloads beside many other
        // files is checked as sha256sum -c checks it, and the folder left
        // unread.
        bool tree = false;
        // One listed name with a slash, such as "sub/a.iso", is enough and ends the loop.
        for (std::size_t row = 0; row < batch.RowCount() && !tree; ++row)
            tree = std::string(ListedFileName(batch.Item(row).name)).find('/') != std::string::npos;
        if (!tree)
            return nullptr;
        // Passes the list's bare file name. Without a slash rfind gives npos, npos + 1 wraps to 0,
        // and the whole path is taken.
        return FolderAudit::OfCheckedList(m_folder,
                                          m_checkedList.substr(m_checkedList.rfind('/') + 1));
    }
    struct stat info {};
    // stat follows links, so a link to a folder counts as a folder. A path that can no longer be
    // looked at gets no audit.
    if (m_run->Paths().size() == 1 && stat(m_run->Paths().front().c_str(), &info) == 0 &&
        S_ISDIR(info.st_mode))
        return FolderAudit::OfFolder(m_folder);
    return nullptr;
}

// Carries the folder audit through in steps, one per Collect, without blocking the window. The
// first call makes the audit and hands it the rows. If more files must be read it starts the
// follow-up, and the answer is false until that ends. The changes then go into the model, and
// m_audited lets later calls return at once.
bool frm_List::AuditDone() {
    if (m_audited)
        return true;
    AuditChanges changes;
    if (!m_audit) {
        m_audit = AuditOfRun();
        if (!m_audit) {
            m_audited = true;
            return true;
        }
        std::vector<AuditRow> rows;
        const FileBatch& batch = m_run->Batch();
        // No audit row has been added yet and Collect has just taken in the batch's rows, so a
        // model row is also a batch index here.
        for (int i = 0; i < m_model->rowCount(); ++i)
            rows.push_back({&batch.Item(static_cast<std::size_t>(i)),
                            m_model->Finished(i) ? &m_model->Result(i) : nullptr});
        changes = m_audit->RunEnded(rows, m_algorithms);
        if (BatchRun* followUp = m_audit->FollowUp()) {
            // The follow-up uses the same wake-up as the main run, so its notices come back
            // through Collect to this method.
            followUp->SetNotify([wake = m_wake] { wake->Wake(); });
            followUp->Start();
            ShowProgress();
            return false;
        }
    } else {
        // Getting here means that the first call left a follow-up running: without one it would
        // have set m_audited, and the test at the top would have returned.
        if (!m_audit->FollowUp()->Batch().Ended())
            return false;
        changes = m_audit->FollowUpEnded();
    }
    m_audited = true;
    // Rows before results: a result may belong to a row that AddAuditRows has only just made.
    m_model->AddAuditRows(changes.added);
    m_model->Revise(changes.results);
    ShowSummary(m_model->Summary());
    return true;
}

// Says whether two files are the same, when exactly two were given, neither is a folder and both
// rows are finished. Collect calls it each round. isHidden tells of the label's own state, so the
// test also holds while the window itself is not shown yet.
void frm_List::ShowComparison() {
    const std::vector<std::string>& paths = m_run->Paths();
    // Two folders with one file each also give two rows, so the paths themselves have to be looked
    // at. This is tested last, as it asks the file system.
    const auto isFile = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    };
    if (paths.size() != 2 || m_model->rowCount() != 2 || !lblCompare->isHidden() ||
        !m_model->Finished(0) || !m_model->Finished(1) || !isFile(paths[0]) || !isFile(paths[1]))
        return;
    const TwoFileComparison comparison =
        CompareTwoFiles(m_model->Result(0), m_model->Result(1), m_algorithms);
    QString text;
    switch (comparison.outcome) {
    case TwoFileComparison::Outcome::Identical:
        text = tr("两个文件相同");
        break;
    case TwoFileComparison::Outcome::Different:
        text = tr("两个文件不同");
        break;
    case TwoFileComparison::Outcome::Unreadable:
        if (comparison.row) {
            const int row = static_cast<int>(*comparison.row);
            text = tr("无法比较：%1 %2")
                       .arg(m_model->data(m_model->index(row, FileListModel::Name)).toString(),
                            FileListModel::VerdictText(m_model->Result(row)));
        } else {
            text = tr("无法比较：未能计算全部校验值");
        }
        break;
    }
    QStringList names;
    for (const DigestAlgorithm* algorithm : m_algorithms)
        if (algorithm)
            names << QString::fromLatin1(algorithm->name.data(),
                                         static_cast<qsizetype>(algorithm->name.size()));
    lblCompare->setText(text);
    lblCompare->setAccessibleName(text);
    lblCompare->setToolTip(tr("比较的算法：%1").arg(names.join(tr("、"))));
    lblCompare->show();
}

QString frm_List::FailedCheckText(const FailedCheckCounts& counts) {
    QStringList parts;
    // A kind without files is left out: 2 mismatches and 1 missing file give "2 不一致，1 缺失".
    const auto add = [&parts](std::size_t count, const QString& text) {
        if (count > 0)
            parts << text.arg(count);
    };
    add(counts.mismatch, tr("%1 不一致"));
    add(counts.missing, tr("%1 缺失"));
    add(counts.unreadable, tr("%1 无法读取"));
    add(counts.changed, tr("%1 已修改"));
    add(counts.badSignature, tr("%1 签名无效"));
    QString text = tr("%n 个文件未通过校验（%1）。\n"
                      "保存的清单中，这些文件写入清单中原有的值，还是读取到的值？"
                      "没有读取到值的文件不写入。",
                      nullptr, static_cast<int>(counts.Total()))
                       .arg(parts.join(tr("，")));
    if (counts.Unlisted() > 0)
        text += QLatin1Char('\n') + UnlistedText(counts);
    return text;
}

// Added and moved files have no value in the list under their present name, so there is no choice
// of values to offer: the text only states that the value read is written.
QString frm_List::UnlistedText(const FailedCheckCounts& counts) {
    QStringList parts;
    if (counts.added > 0)
        parts << tr("%1 新增").arg(counts.added);
    if (counts.moved > 0)
        parts << tr("%1 已移动").arg(counts.moved);
    return tr("%n 个文件不在清单中（%1），写入读取到的值。", nullptr,
              static_cast<int>(counts.Unlisted()))
        .arg(parts.join(tr("，")));
}

// Puts its questions first, then asks for the file, and writes last, so a cancel at any of the
// questions leaves without writing.
void frm_List::SaveList() {
    // Ctrl+S saves when the button would.
    if (!cmdSave->isEnabled() || Running() || cboAlgorithm->currentIndex() < 0)
        return;
    // The box holds an index into m_algorithms, which the next test checks before it is used.
    const auto column = static_cast<std::size_t>(cboAlgorithm->currentData().toInt());
    if (column >= m_algorithms.size())
        return;
    const DigestAlgorithm* algorithm = m_algorithms[column];
    const auto style = static_cast<ChecksumListStyle>(cboFormat->currentData().toInt());
    const std::vector<ListSaveRow> rows = SaveRows();
    // An empty answer means cancelled, and the || then keeps the second question from being asked.
    const std::optional<FailedRowsSaved> failedRows = AskFailedRows(rows);
    if (!failedRows || !AskUnfinished(rows))
        return;
    const std::optional<ListSaveTarget> target =
        ChooseSaveTarget(rows, column, *algorithm, *failedRows);
    if (!target)
        return;
    // The text depends on the folder the list will lie in, so it can be made only once the file is
    // chosen.
    const std::string text =
        ChecksumListText(target->plan.lines, algorithm->name, style, ParentFolder(target->path));
    if (WriteList(target->path, text))
        lblProgress->setText(SavedText(target->chosen, target->plan));
}

std::optional<FailedRowsSaved> frm_List::AskFailedRows(const std::vector<ListSaveRow>& rows) {
    UiSeams& seams = UiSeams::Current();
    // A failed check is never written as a pass without the user's word.
    const FailedCheckCounts failed = CountFailedChecks(rows);
    if (failed.Total() > 0) {
        const int choice = seams.Choose(this, tr("提示"), FailedCheckText(failed),
                                        {tr("原有的值"), tr("读取的值")});
        // Choose gives the index of the button in the order passed, and a negative number when
        // none was taken.
        if (choice < 0)
            return std::nullopt;
        return choice == 0 ? FailedRowsSaved::AsListed : FailedRowsSaved::AsRead;
    }
    // With nothing failed but files that are not in the list, one confirmation is enough. With
    // neither, no question is asked.
    if (failed.Unlisted() > 0 &&
        seams.Choose(this, tr("提示"), UnlistedText(failed), {tr("保存")}) < 0)
        return std::nullopt;
    return FailedRowsSaved::AsRead;
}

bool frm_List::AskUnfinished(const std::vector<ListSaveRow>& rows) {
    // A stopped run's list is no list of the folder: never let it pass for one.
    const auto unfinished = static_cast<int>(
        std::count_if(rows.begin(), rows.end(), [](const ListSaveRow& r) { return !r.result; }));
    // The || skips the question when every row has a result.
    return unfinished == 0 ||
           UiSeams::Current().Choose(
               this, tr("提示"),
               tr("读取已停止，%n 个文件未读取：保存的清单不含这些文件。", nullptr, unfinished),
               {tr("保存")}) >= 0;
}

// Asks for the file and works out what would be written to it. The user may be sent to a second
// dialog when some of the files lie outside the chosen folder. An empty result means cancelled at
// either dialog or at the question between them.
std::optional<frm_List::ListSaveTarget>
frm_List::ChooseSaveTarget(const std::vector<ListSaveRow>& rows, std::size_t column,
                           const DigestAlgorithm& algorithm, FailedRowsSaved failedRows) {
    UiSeams& seams = UiSeams::Current();
    const DigestKind kind{algorithm.row, algorithm.index};
    const std::vector<std::string> judged = JudgedLists(rows, m_checkedList);
    const auto toQt = [](const std::string& path) {
        return QFile::decodeName(QByteArray::fromStdString(path));
    };
    const auto chooseIn = [&](const std::string& folder) -> std::optional<ListSaveTarget> {
        const QString chosen = seams.SaveFileDialog(
            this, tr("保存为"), toQt(SuggestedListPath(folder, algorithm.name, judged)));
        if (chosen.isEmpty())
            return std::nullopt;
        std::string path = QFile::encodeName(chosen).toStdString();
        // The plan is made for this very path, as which names lie outside depends on it. A second
        // choice of file therefore needs a plan of its own.
        ListSavePlan plan = PlanListSave(rows, column, kind, failedRows, path);
        return ListSaveTarget{chosen, std::move(path), std::move(plan)};
    };
    std::optional<ListSaveTarget> target = chooseIn(m_folder);
    // Names outside the list's folder are written whole, which sha256sum -c
    // takes but our own check refuses: offer the folder that holds them all.
    if (!target || target->plan.outside == 0)
        return target;
    const std::string common = CommonFolder(target->plan.lines);
    const int choice = seams.Choose(this, tr("提示"),
                                    tr("%n 个文件不在清单所在的文件夹中，清单将写入它们的完整路径；"
                                       "本程序校验这样的清单时不接受这些路径。\n"
                                       "保存到它们所在的文件夹 %1 吗？",
                                       nullptr, static_cast<int>(target->plan.outside))
                                        .arg(toQt(common)),
                                    {tr("换到该文件夹"), tr("仍然保存")});
    if (choice < 0)
        return std::nullopt;
    // The move is offered once: what the second dialog gives is returned without the question
    // being put again.
    return choice == 0 ? chooseIn(common) : target;
}

bool frm_List::WriteList(const std::string& path, const std::string& text) {
    // Filled in by SaveChecksumList on failure. If no words are known for it, the message goes
    // without a reason.
    int error = 0;
    if (SaveChecksumList(path, text, error))
        return true;
    const QString reason = ReadFailureText::Reason(error);
    UiSeams::Current().MessageBox(
        this, reason.isEmpty() ? tr("无法保存清单") : tr("无法保存清单：%1").arg(reason),
        tr("提示"));
    return false;
}

QString frm_List::SavedText(const QString& chosen, const ListSavePlan& plan) {
    QString status = tr("已保存 %1").arg(chosen);
    if (plan.unfinished > 0)
        status += tr("，读取已停止，%n 个文件未读取", nullptr, static_cast<int>(plan.unfinished));
    if (plan.unwritableNames > 0)
        status +=
            tr("，%n 个文件名含控制字符，未写入", nullptr, static_cast<int>(plan.unwritableNames));
    // leftOut holds the two kinds above as well, so the rest is the difference: 7 left out, of
    // them 4 unfinished and 1 unwritable, leaves 2. The counts are unsigned, so leftOut must never
    // be less than the other two together.
    if (const std::size_t other = plan.leftOut - plan.unfinished - plan.unwritableNames; other > 0)
        status += tr("，%n 个文件未写入", nullptr, static_cast<int>(other));
    return status;
}

void frm_List::ChooseList() {
    const QString chosen = UiSeams::Current().OpenFileDialog(this, tr("校验清单"));
    if (!chosen.isEmpty())
        CheckList(QFile::encodeName(chosen).toStdString());
}

// Works from Running(), so it has to be called after the tick was started or stopped, not before.
// Saving also needs at least one row that was read.
void frm_List::UpdateButtons() {
    const bool running = Running();
    cmdStop->setEnabled(running && !m_stopping);
    cmdSave->setEnabled(!running && m_run && m_run->Batch().RowsDone() > 0);
    cboAlgorithm->setEnabled(!running);
    cboFormat->setEnabled(!running);
}

void frm_List::ShowSummary(const QString& given) {
    // An empty text, as Begin passes it, clears the label and takes the link's look away. The
    // skipped lines are added only once the walk has all its rows, as their counts may still grow
    // until then.
    QString text = given;
    // A checked list's lines that gave no row are said, never dropped unseen.
    if (!text.isEmpty() && m_run && m_run->CheckedFrom() && m_run->Batch().RowsComplete()) {
        if (const std::size_t unusable = m_run->UnusableListLines(); unusable > 0)
            text += tr("；清单中 %n 行无法读取，未采用", nullptr, static_cast<int>(unusable));
        if (const std::size_t outside = m_run->UnsignedListLines(); outside > 0)
            text +=
                tr("；清单中 %n 行不在签名的部分内，未采用", nullptr, static_cast<int>(outside));
    }
    lblSummary->setText(text);
    ShowSignatures();
    const bool problems = !text.isEmpty() && m_model->ProblemCount() > 0;
    // m_summaryLeads remembers which look the label has now, so the palette, font and cursor are
    // set only when that changes and not in each round of Collect.
    if (problems == m_summaryLeads)
        return;
    m_summaryLeads = problems;
    if (!problems) {
        // The window's own colour and font again.
        lblSummary->setPalette(QPalette());
        lblSummary->setFont(QFont());
        lblSummary->unsetCursor();
        lblSummary->setToolTip(QString());
        return;
    }
    // Read as a link to the problems.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText,
                     VerdictMark::Colour(false, colours.color(QPalette::Window)));
    lblSummary->setPalette(colours);
    QFont font = this->font();
    font.setUnderline(true);
    lblSummary->setFont(font);
    lblSummary->setCursor(Qt::PointingHandCursor);
    lblSummary->setToolTip(tr("单击转到第一个问题"));
}

void frm_List::ShowSignatures() {
    const QString words = m_model->SignatureSummary();
    lblSignature->setVisible(!words.isEmpty());
    // This runs with each new summary, and mostly the words are the same: the label is then left
    // alone.
    if (words == lblSignature->text())
        return;
    lblSignature->setText(words);
    lblSignature->setAccessibleName(words);
    // A bad signature reads in the theme's error colour, as the problems do.
    QPalette colours = palette();
    // The colours start from the window's own palette each time, so the error colour of an earlier
    // list does not stay on new words.
    if (m_model->AnySignatureBad())
        colours.setColor(QPalette::WindowText,
                         VerdictMark::Colour(false, colours.color(QPalette::Window)));
    lblSignature->setPalette(colours);
}

void frm_List::GoToFirstProblem() {
    // The first one in the order shown. The index is the proxy's, which the table's selection
    // model and scrollTo need.
    const QModelIndex first = m_proxy->FirstProblem();
    if (!first.isValid())
        return;
    tblFiles->selectionModel()->setCurrentIndex(first, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    tblFiles->scrollTo(first, QAbstractItemView::PositionAtCenter);
    tblFiles->setFocus();
}

bool frm_List::eventFilter(QObject* watched, QEvent* event) {
    // The filter stays installed while the summary is plain text too. GoToFirstProblem then finds
    // no valid index and does nothing.
    if (watched == lblSummary && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        GoToFirstProblem();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// ------------------------------------------------------------------ find --

void frm_List::CreateFindBar(QVBoxLayout* layout) {
    // Has to run after the table is in the layout, as the bar is inserted right behind it, and
    // before the tab order is set, which names txtFind.
    fraFind = new QWidget(this);
    fraFind->setObjectName(QStringLiteral("fraFind"));
    txtFind = new QLineEdit(fraFind);
    txtFind->setObjectName(QStringLiteral("txtFind"));
    txtFind->setAccessibleName(tr("查找文件名"));
    txtFind->setPlaceholderText(tr("查找文件名"));
    txtFind->setClearButtonEnabled(true);
    lblFind = new QLabel(fraFind);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    auto* row = new QHBoxLayout(fraFind);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(txtFind, 1);
    row->addWidget(lblFind);
    fraFind->hide();
    // Right under the table it searches.
    layout->insertWidget(layout->indexOf(tblFiles) + 1, fraFind);
    // Typing finds from the current row on; Enter goes on to the next one.
    connect(txtFind, &QLineEdit::textEdited, this, [this] { Find(0, true); });
    connect(txtFind, &QLineEdit::returnPressed, this, &frm_List::FindNext);
}

void frm_List::OpenFind() {
    fraFind->show();
    txtFind->setFocus(Qt::ShortcutFocusReason);
    // Typing then replaces the earlier text, while Enter searches for it again.
    txtFind->selectAll();
}

void frm_List::CloseFind() {
    // The text in the box is kept, so opening the bar again offers the last search.
    fraFind->hide();
    lblFind->clear();
    tblFiles->setFocus(Qt::OtherFocusReason);
}

void frm_List::FindNext() {
    // With the bar closed the key only opens it; the search itself needs another press.
    if (!fraFind->isVisible())
        OpenFind();
    else
        Find(1, true);
}

void frm_List::FindPrevious() {
    if (!fraFind->isVisible())
        OpenFind();
    else
        Find(1, false);
}

// Searches the names for the text, starting skip rows from the current one and wrapping round at
// the ends. Typing passes 0, so a current row that still fits stays current; going on to the next
// passes 1. Returns whether a row was found.
bool frm_List::Find(int skip, bool forward) {
    const QString wanted = txtFind->text();
    if (wanted.isEmpty()) {
        lblFind->clear();
        return false;
    }
    // The view's own rows, in the order it shows them.
    const QAbstractItemModel* rows = tblFiles->model();
    // With no rows the loop below does not run, so nothing is divided by a count of zero.
    const int count = rows->rowCount();
    const int current = tblFiles->currentIndex().isValid() ? tblFiles->currentIndex().row()
                        : forward                          ? 0
                                                           : count - 1;
    for (int step = 0; step < count; ++step) {
        const int offset = skip + step;
        // In C++ the remainder of a negative number is not positive, hence the second step: with 5
        // rows, one back from row 0 gives -1, and -1 + 5 gives row 4. With a skip of 1 the last
        // step comes round to the current row itself, so a sole match is found again.
        const int row = ((forward ? current + offset : current - offset) % count + count) % count;
        const QModelIndex name = rows->index(row, FileListModel::Name);
        if (!rows->data(name).toString().contains(wanted, Qt::CaseInsensitive))
            continue;
        tblFiles->selectionModel()->setCurrentIndex(name, QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        tblFiles->scrollTo(name);
        lblFind->clear();
        return true;
    }
    ShowCaption(lblFind, tr("未找到"));
    return false;
}
