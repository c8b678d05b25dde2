#include "gui/main/frm_Main.h"

#include "Version.h"
#include "gui/dialogs/frm_About.h"
#include "gui/dialogs/frm_Comp.h"
#include "gui/dialogs/frm_Set.h"
#include "gui/list/frm_List.h"
#include "gui/main/ProgressBand.h"
#include "gui/main/TextPageValues.h"
#include "gui/main/VerdictMarks.h"
#include "gui/toolkit/ButtonKeys.h"
#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/ResultField.h"
#include "gui/toolkit/TextInputBox.h"
#include "gui/toolkit/UiSeams.h"
#include "gui/toolkit/WindowKeys.h"
#include "gui/toolkit/WorkerWakeUp.h"
#include "gui/toolkit/mod_Dialog.h"
#include "gui/toolkit/mod_DragFile.h"
#include "gui/toolkit/mod_MakeFlat.h"
#include "gui/toolkit/mod_WindowServices.h"
#include "settings/mod_Config.h"
#include "workflow/FileHeadStart.h"
#include "workflow/FileWork.h"
#include "workflow/ResultReport.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSessionManager>
#include <QShortcut>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <limits>

namespace {

// A value in the case the setting asks for; the error marker stays as it is.
QString InCase(const std::string& value, bool bLowerHash) {
    QString text = QString::fromStdString(value);
    if (text == QLatin1String("None"))
        return text;
    return bLowerHash ? text.toLower() : text.toUpper();
}

// The count that picks a plural form; the number shown is always the exact one.
template <typename Count> int PluralCount(Count count) {
    return static_cast<int>(std::clamp<Count>(count, 0, std::numeric_limits<int>::max()));
}

QString NameOf(const DigestAlgorithm& algorithm) {
    return QString::fromLatin1(algorithm.name.data(),
                               static_cast<qsizetype>(algorithm.name.size()));
}

} // namespace

frm_Main::frm_Main(const std::string& cmdFile, const std::string& iniPath, QWidget* parent)
    : QWidget(parent), m_iniPath(iniPath) {
    m_runDialog = [](QDialog& dialog) { dialog.exec(); };
    m_wake = new WorkerWakeUp(this);
    CreateControls();
    m_fileWork = std::make_unique<FileWork>(m_state, m_window, static_cast<IFileView&>(*this),
                                            *m_band, [wake = m_wake] { wake->Wake(); });
    // The bar tells a long read's speed from the file's size.
    m_band->SetSizeSource([this] { return m_fileWork ? m_fileWork->RunSize() : -1; });
    connect(m_wake, &WorkerWakeUp::woken, this, [this] { m_fileWork->Advance(); });

    // Start-up sequence. Each step stands on its own: none of them depends on
    // an earlier one having worked.
    // Hiding from the task list has no counterpart here.
    strCmdFile = cmdFile;
    LoadSettings(m_state, m_iniPath);
    InitSet();
    ApplyFormFont();

    // Esc stops a file computation under way; Ctrl+V where no box takes
    // text checks the clipboard's digest against the file's values. A box
    // that takes text claims Ctrl+V for itself first.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    stop->setObjectName(QStringLiteral("Stop"));
    connect(stop, &QShortcut::activated, this, [this] { CancelFileWork(); });
    auto* verify = new QShortcut(QKeySequence::Paste, this);
    verify->setObjectName(QStringLiteral("PasteToVerify"));
    connect(verify, &QShortcut::activated, this, [this] { PasteToVerify(); });
    auto* open = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_O), this);
    open->setObjectName(QStringLiteral("Open"));
    connect(open, &QShortcut::activated, this, [this] { cmdOpen_Click(); });
    auto* about = new QShortcut(QKeySequence(Qt::Key_F1), this);
    about->setObjectName(QStringLiteral("About"));
    connect(about, &QShortcut::activated, this, [this] { cmdAbout_Click(); });
    WindowKeys::Install(this);
    // The key filter: F4 with any modifier is swallowed wherever the focus
    // is in this window; the shortcuts take it before the focused control.
    const Qt::KeyboardModifier held[] = {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
                                         Qt::MetaModifier};
    for (unsigned combination = 1; combination < (1u << std::size(held)); ++combination) {
        Qt::KeyboardModifiers modifiers;
        for (std::size_t i = 0; i < std::size(held); ++i)
            if (combination & (1u << i))
                modifiers |= held[i];
        auto* swallow = new QShortcut(QKeySequence(QKeyCombination(modifiers, Qt::Key_F4)), this);
        swallow->setObjectName(QStringLiteral("SwallowF4"));
    }

    connect(qApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { EndSession(); });
}

frm_Main::~frm_Main() {
    // A job still running is stopped and its workers joined first.
    m_fileWork.reset();
    if (!m_bClosed)
        UnhookWindow(this);
}

// ---------------------------------------------------------------- layout --

void frm_Main::CreateControls() {
    NameForm(this, QStringLiteral("frm_Main"));
    setWindowTitle(QStringLiteral(QUORBIX_TITLE));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    CreateResultArea();
    CreateFilePage();
    CreateTextPage();
    CreateBottomBand();
    CreateMenus();
    SetTabOrder();
    ConnectHandlers();
}

void frm_Main::CreateResultArea() {
    fraHash = Place(new QGroupBox(tr("哈希值"), this), QStringLiteral("fraHash"), tr("哈希值"),
                    TwipsRect(60, 60, 6735, 1515));
    fraHash->setFont(SimSun9());

    const double rowTop[] = {210, 570, 930};
    const double frameWidth[] = {735, 735, 975};
    const double labelWidth[] = {315, 390, 495};
    const QString rowName[] = {QStringLiteral("MD5"), QStringLiteral("SHA1"),
                               NameOf(SelectDigest(HashRow::CRC, 0))};
    for (int i = 0; i < 3; ++i) {
        fraMain[i] = Place(new QGroupBox(fraHash), ArrayName("fraMain", i), rowName[i],
                           TwipsRect(120, rowTop[i], frameWidth[i], 375));
        fraMain[i]->setFont(i == 2 ? SimSun9() : QApplication::font());
        lblMain[i] = Place(new QLabel(rowName[i], fraMain[i]), ArrayName("lblMain", i), rowName[i],
                           TwipsRect(120, 120, labelWidth[i], 195));
        lblMain[i]->setFont(Tahoma825());
    }

    cmdMDType = Place(MakeButton(fraHash, QStringLiteral(">")), QStringLiteral("cmdMDType"),
                      tr("选择MD算法"), TwipsRect(900, 300, 195, 285));
    cmdSHAType = Place(MakeButton(fraHash, QStringLiteral(">")), QStringLiteral("cmdSHAType"),
                       tr("选择SHA算法"), TwipsRect(900, 660, 195, 285));
    for (QPushButton* button : {cmdMDType, cmdSHAType})
        button->setFont(QApplication::font());

    const char* const fieldName[] = {"txtMd5", "txtSha1", "txtCrc32"};
    const QString spokenValue[] = {tr("MD哈希值"), tr("SHA哈希值"), tr("CRC32值")};
    const double fieldTop[] = {300, 660, 1020};
    std::array<ResultField*, 3> fields{};
    for (int i = 0; i < 3; ++i) {
        fields[i] = Place(new ResultField(fraHash), QString::fromLatin1(fieldName[i]),
                          spokenValue[i], TwipsRect(1200, fieldTop[i], 4995, 285));
        fields[i]->setFont(Tahoma825());
        cmdCopyHash[i] =
            Place(MakeButton(fraHash, QStringLiteral(">")), ArrayName("cmdCopyHash", i),
                  tr("复制%1").arg(spokenValue[i]), TwipsRect(6240, fieldTop[i], 315, 285));
        cmdCopyHash[i]->setToolTip(tr("复制", "tool tip"));
        cmdCopyHash[i]->setFont(Tahoma825());
    }
    txtMd5 = fields[0];
    txtSha1 = fields[1];
    txtCrc32 = fields[2];
    for (int i = 0; i < 3; ++i)
        fields[i]->SetSpokenName(spokenValue[i]);
    m_verdictMarks = std::make_unique<VerdictMarks>(fields);
}

void frm_Main::CreateFilePage() {
    fraCalcFile = Place(new QGroupBox(tr("计算文件哈希"), this), QStringLiteral("fraCalcFile"),
                        tr("计算文件哈希"), TwipsRect(60, 1620, 6735, 1515));
    fraCalcFile->setFont(QApplication::font());

    const QString caption[] = {tr("文    件"), tr("创建时间"), tr("修改时间")};
    const QString spoken[] = {tr("文件"), tr("创建时间"), tr("修改时间")};
    const double rowTop[] = {210, 570, 930};
    const double labelLeft[] = {60, 120, 120};
    const char* const fieldName[] = {"txtFileName", "txtCreateTime", "txtModifyTime"};
    std::array<QLineEdit*, 3> fields{};
    for (int row = 0; row < 3; ++row) {
        const int i = row + 3;
        fraMain[i] = Place(new QGroupBox(fraCalcFile), ArrayName("fraMain", i), spoken[row],
                           TwipsRect(120, rowTop[row], 975, 375));
        fraMain[i]->setFont(QApplication::font());
        // Designed size, not the caption's: the centring at start-up uses it.
        lblMain[i] = Place(new QLabel(caption[row], fraMain[i]), ArrayName("lblMain", i),
                           caption[row], TwipsRect(labelLeft[row], 120, 720, 180));
        lblMain[i]->setFont(QApplication::font());
        fields[row] = Place(MakeValueField(fraCalcFile), QString::fromLatin1(fieldName[row]),
                            spoken[row], TwipsRect(1200, rowTop[row] + 90, 5355, 285));
        fields[row]->setFont(Tahoma825());
    }
    txtFileName = fields[0];
    txtCreateTime = fields[1];
    txtModifyTime = fields[2];
}

void frm_Main::CreateTextPage() {
    fraCalcText = Place(new QGroupBox(tr("计算字符串哈希"), this), QStringLiteral("fraCalcText"),
                        tr("计算字符串哈希"), TwipsRect(60, 1620, 6735, 1515));
    fraCalcText->setFont(QApplication::font());

    txtString = Place(new TextInputBox(fraCalcText), QStringLiteral("txtString"),
                      tr("要计算哈希的字符串"), TwipsRect(120, 240, 6495, 915));
    txtString->setFont(Tahoma825());
    txtString->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtString->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtString->setTabChangesFocus(true);
    UseButtonFace(txtString);

    cmdClear = Place(MakeButton(fraCalcText, tr("清除")), QStringLiteral("cmdClear"), tr("清除"),
                     TwipsRect(120, 1200, 795, 255));
    cmdPaste = Place(MakeButton(fraCalcText, tr("粘贴")), QStringLiteral("cmdPaste"), tr("粘贴"),
                     TwipsRect(1020, 1200, 795, 255));
    for (QPushButton* button : {cmdClear, cmdPaste})
        button->setFont(QApplication::font());

    optChar[0] =
        Place(new QRadioButton(QStringLiteral("ANSI"), fraCalcText), ArrayName("optChar", 0),
              QStringLiteral("ANSI"), TwipsRect(2100, 1230, 795, 195));
    optChar[1] =
        Place(new QRadioButton(QStringLiteral("Unicode"), fraCalcText), ArrayName("optChar", 1),
              QStringLiteral("Unicode"), TwipsRect(3060, 1230, 1035, 195));
    for (QRadioButton* option : optChar)
        option->setFont(Tahoma825());
    optChar[0]->setChecked(true);

    m_textValues = std::make_unique<TextPageValues>(txtString);
}

void frm_Main::CreateBottomBand() {
    m_band = new ProgressBand(this);
    picProgress = m_band->Bar();
    lblProgress = m_band->Status();

    struct ButtonDesign {
        QPushButton** control;
        const char* name;
        const char* caption;
        double left;
        double width;
        bool tahoma;
    };
    const ButtonDesign buttons[] = {
        {&cmdOpen, "cmdOpen", QT_TR_NOOP("打开..."), 60, 975, true},
        {&cmdCopy, "cmdCopy", QT_TR_NOOP("复制"), 1140, 975, false},
        {&cmdCompare, "cmdCompare", QT_TR_NOOP("比较"), 2220, 975, false},
        {&cmdSet, "cmdSet", QT_TR_NOOP("选项"), 3300, 975, false},
        {&cmdType, "cmdType", QT_TR_NOOP("计算字符串>"), 4380, 1335, false},
        {&cmdAbout, "cmdAbout", QT_TR_NOOP("关于"), 5820, 975, true},
    };
    for (const ButtonDesign& design : buttons) {
        const QString caption = tr(design.caption);
        *design.control = Place(MakeButton(this, caption), QString::fromLatin1(design.name),
                                caption, TwipsRect(design.left, 3600, design.width, 315));
        (*design.control)->setFont(design.tahoma ? Tahoma825() : QApplication::font());
    }
}

void frm_Main::CreateMenus() {
    // One item per algorithm of the row, as the digest table lists them.
    const auto makeMenu = [this](const char* name, const char* itemName, HashRow row,
                                 std::vector<QAction*>& items) {
        QMenu* menu = new QMenu(QString::fromLatin1(name), this);
        menu->setObjectName(QStringLiteral("mnu") + QString::fromLatin1(name));
        for (const DigestAlgorithm* algorithm : RowAlgorithms(row)) {
            if (row == HashRow::SHA && algorithm->index == kFirstListOnlyShaIndex)
                menu->addSeparator();
            QAction* item = menu->addAction(NameOf(*algorithm));
            item->setObjectName(ArrayName(itemName, static_cast<int>(items.size())));
            item->setCheckable(true);
            items.push_back(item);
        }
        return menu;
    };
    mnuMDHash = makeMenu("MDHash", "mnuMDType", HashRow::MD, mnuMDType);
    mnuSHAHash = makeMenu("SHAHash", "mnuSHAType", HashRow::SHA, mnuSHAType);
}

void frm_Main::SetTabOrder() {
    // Reading order: each result row's menu button, value and copy button,
    // then the page shown (the file page's fields or the text page's box,
    // buttons and options), then the button row. Labels, frames and the
    // progress bar take no focus and are left out.
    QWidget* const order[] = {cmdMDType,      txtMd5,    cmdCopyHash[0], cmdSHAType,  txtSha1,
                              cmdCopyHash[1], txtCrc32,  cmdCopyHash[2], txtFileName, txtCreateTime,
                              txtModifyTime,  txtString, cmdClear,       cmdPaste,    optChar[0],
                              optChar[1],     cmdOpen,   cmdCopy,        cmdCompare,  cmdSet,
                              cmdType,        cmdAbout};
    for (std::size_t i = 1; i < std::size(order); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

void frm_Main::ConnectHandlers() {
    connect(cmdOpen, &QPushButton::clicked, this, [this] { cmdOpen_Click(); });
    connect(cmdCopy, &QPushButton::clicked, this, [this] { cmdCopy_Click(); });
    connect(cmdCompare, &QPushButton::clicked, this, [this] { cmdCompare_Click(); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { cmdSet_Click(); });
    connect(cmdAbout, &QPushButton::clicked, this, [this] { cmdAbout_Click(); });
    connect(cmdType, &QPushButton::clicked, this, [this] { SwitchPage(); });
    connect(cmdClear, &QPushButton::clicked, this, [this] { cmdClear_Click(); });
    connect(cmdPaste, &QPushButton::clicked, this, [this] { cmdPaste_Click(); });
    for (int i = 0; i < 3; ++i)
        connect(cmdCopyHash[i], &QPushButton::clicked, this, [this, i] { cmdCopyHash_Click(i); });
    for (int i = 0; i < 2; ++i)
        // Selected by a click, the keyboard or an assistive tool's toggle:
        // each selects once, and choosing the selected one changes nothing.
        connect(optChar[i], &QRadioButton::toggled, this, [this, i](bool selected) {
            if (selected)
                optChar_Click(i);
        });
    connect(txtString, &QPlainTextEdit::textChanged, this, [this] { CalcString(); });
    // At the pointer for a click, under the button when opened from the keyboard.
    connect(cmdMDType, &QPushButton::clicked, this,
            [this] { mnuMDHash->popup(ButtonKeys::MenuPlace(cmdMDType)); });
    connect(cmdSHAType, &QPushButton::clicked, this,
            [this] { mnuSHAHash->popup(ButtonKeys::MenuPlace(cmdSHAType)); });
    for (std::size_t i = 0; i < mnuMDType.size(); ++i)
        connect(mnuMDType[i], &QAction::triggered, this,
                [this, i] { ChooseAlgorithm(HashRow::MD, static_cast<int>(i)); });
    for (std::size_t i = 0; i < mnuSHAType.size(); ++i)
        connect(mnuSHAType[i], &QAction::triggered, this,
                [this, i] { ChooseAlgorithm(HashRow::SHA, static_cast<int>(i)); });
}

// -------------------------------------------------------- start and stop --

void frm_Main::InitSet() {
    // The CRC engine of the design is made when first used: the text page
    // and the file passes compute the CRC-32 as a row of the digest table.

    setWindowTitle(QStringLiteral("%1 %2.%3.%4")
                       .arg(QStringLiteral(QUORBIX_TITLE))
                       .arg(QUORBIX_VERSION_MAJOR)
                       .arg(QUORBIX_VERSION_MINOR)
                       .arg(QUORBIX_VERSION_PATCH));
    // The designed client area; the window frame is the window system's.
    setFixedSize(TwipsToPixels(6855), TwipsToPixels(3990));

    // The two menus are pop-ups only: there is no menu bar to hide them from.
    for (QWidget* control : std::initializer_list<QWidget*>{
             txtFileName, txtMd5,     txtSha1,  txtCrc32,       txtCreateTime,  txtModifyTime,
             picProgress, cmdOpen,    cmdCopy,  cmdCompare,     cmdSet,         cmdAbout,
             cmdType,     cmdClear,   cmdPaste, cmdCopyHash[0], cmdCopyHash[1], cmdCopyHash[2],
             cmdMDType,   cmdSHAType, txtString})
        MakeFlat(control);

    ShowPage(fraCalcFile, fraCalcText);
    // picProgress keeps its drawing across repaints by its nature.

    for (int i = 3; i <= 5; ++i) {
        const double left = PixelsToTwips(fraMain[i]->width() - lblMain[i]->width()) / 2.0;
        lblMain[i]->move(TwipsToPixels(left), lblMain[i]->y());
    }

    ShowAlgorithm(HashRow::MD, m_state.lngMDHashType);
    ShowAlgorithm(HashRow::SHA, m_state.lngSHAHashType);

    // Several files or a folder go to a file list window of their own.
    HookWindow(
        this, [this](const std::string& path) { ShellCalcFileHash(path); },
        [this](const std::vector<std::string>& paths) {
            frm_List* list = frm_List::OpenFiles(paths, m_state, m_iniPath);
            // The list saved its columns; this window's next save keeps them.
            connect(
                list, &frm_List::columnsChosen, this,
                [this](const std::vector<std::string>& names) { m_state.listAlgorithms = names; });
        });
    SetTopMost(this, m_state.bAlwaysOnTop);
}

void frm_Main::ApplyFormFont() {
    SetFormFont(this);
    // The auto-size labels take the size of their captions in the new font;
    // the centred ones keep their left.
    for (QLabel* label : lblMain)
        label->adjustSize();
    // A fallback font wider than Tahoma must not cut a row name at the edge
    // of its box ("SHA256" in DejaVu Sans).
    FitRowNames();
    for (int i = 0; i < 3; ++i)
        KeepInside(lblMain[i]);
    lblProgress->adjustSize();
}

void frm_Main::GiveHeadStart(std::unique_ptr<FileHeadStart> headStart) {
    m_fileWork->GiveHeadStart(std::move(headStart));
}

void frm_Main::Start() {
    if (!strCmdFile.empty()) {
        show();
        ShellCalcFileHash(strCmdFile);
    } else if (m_state.bCalcString) {
        SwitchPage();
    }
    if (!m_bClosed)
        show();
}

void frm_Main::showEvent(QShowEvent* event) {
    if (!m_bPlaced) {
        m_bPlaced = true;
        if (QScreen* screen = this->screen()) {
            const QRect available = screen->availableGeometry();
            move(available.center() - QPoint(width() / 2, height() / 2));
        }
    }
    QWidget::showEvent(event);
}

void frm_Main::EndSession() {
    m_bSessionEnding = true;
    close();
}

void frm_Main::closeEvent(QCloseEvent* event) {
    if (m_bClosed) {
        event->accept();
        return;
    }
    const bool sessionEnding = m_bSessionEnding || qApp->isSavingSession();
    if (Busy() && !sessionEnding) {
        event->ignore();
        return;
    }
    // From here on nothing writes to the window: the workers are told to
    // stop and nothing they did is shown any more.
    m_bClosed = true;
    m_band->Detach();
    m_fileWork->Shutdown();
    SaveSettings(m_state, m_iniPath, &m_bSettingsOwnerRefused);
    UnhookWindow(this);
    event->accept();
}

// ------------------------------------------------ text page, page switch --

void frm_Main::ShowPage(QGroupBox* front, QGroupBox* back) {
    back->hide();
    front->show();
    front->raise();
}

void frm_Main::SwitchPage() {
    if (m_window.bStrMode) {
        ShowFilePage();
        m_fileWork->FileViewCleared();
        return;
    }
    ShowCaption(cmdType, tr("计算文件>"));
    m_fileWork->TextPageShown();
    // Emptying the box runs the text hashing through its change event;
    // either way it runs once, over the empty text.
    if (txtString->document()->isEmpty())
        CalcString();
    else
        txtString->clear();
    ShowPage(fraCalcText, fraCalcFile);
    picProgress->ClearBar();
    txtString->setFocus();
    m_window.bStrMode = true;
}

void frm_Main::CalcString() {
    ++m_textHashRuns;
    const TextDigestCache::Values& values = m_textValues->Compute(m_state, m_window.bUnicodeText);
    m_textShown = values;
    ShowCaption(fraCalcText, TextPageValues::Caption(values));
    txtMd5->ShowValue(InCase(values.md, m_state.bLowerHash));
    txtSha1->ShowValue(InCase(values.sha, m_state.bLowerHash));
    txtCrc32->ShowValue(InCase(values.crc, m_state.bLowerHash));
}

void frm_Main::optChar_Click(int index) {
    m_window.bUnicodeText = index != 0;
    CalcString();
}

void frm_Main::cmdPaste_Click() {
    const QString text = UiSeams::Current().ClipboardText();
    if (!text.isEmpty())
        txtString->ReplaceText(text);
}

void frm_Main::cmdClear_Click() {
    txtString->clear();
    txtString->setFocus();
}

// --------------------------------------------------------- algorithm menus --

void frm_Main::ShowAlgorithm(HashRow row, std::int32_t index) {
    std::vector<QAction*>& items = row == HashRow::MD ? mnuMDType : mnuSHAType;
    const auto chosen = static_cast<std::size_t>(SelectDigest(row, index).index);
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i]->setChecked(i == chosen);
    // The row name starts at its designed left unless that would cut it.
    QLabel* const label = lblMain[row == HashRow::MD ? 0 : 1];
    SetAutoSizeCaption(label, items[chosen]->text());
    label->move(TwipsToPixels(120), label->y());
    FitRowNames();
    KeepInside(label);
    // A screen reader names the group, the value and its copy button after
    // the algorithm shown.
    const QString name = items[chosen]->text();
    const std::size_t at = row == HashRow::MD ? 0 : 1;
    fraMain[at]->setAccessibleName(name);
    ResultField* const field = row == HashRow::MD ? txtMd5 : txtSha1;
    field->SetSpokenName(tr("%1哈希值").arg(name));
    cmdCopyHash[at]->setAccessibleName(tr("复制%1").arg(tr("%1哈希值").arg(name)));
}

void frm_Main::FitRowNames() {
    // The designed boxes hold the designed names ("SHA512"). A longer name
    // of the algorithms lists use ("BLAKE2b-512") widens the boxes to the
    // right, and every row's menu button and value field move over by as
    // much: the name is read whole and the three values still start in line.
    int extra = 0;
    for (std::size_t at : {0, 1}) {
        const QLabel* const label = lblMain[at];
        const int needed = label->x() + label->sizeHint().width() + label->x() / 2;
        extra = std::max(extra, needed - TwipsToPixels(735));
    }
    const double top[] = {300, 660, 1020};
    const double boxWidth[] = {735, 735, 975};
    ResultField* const fields[] = {txtMd5, txtSha1, txtCrc32};
    QPushButton* const buttons[] = {cmdMDType, cmdSHAType};
    for (std::size_t at = 0; at < 3; ++at) {
        fraMain[at]->setGeometry(
            TwipsRect(120, top[at] - 90, boxWidth[at] + PixelsToTwips(extra), 375));
        fields[at]->setGeometry(TwipsRect(1200, top[at], 4995, 285).adjusted(extra, 0, 0, 0));
        if (at < 2)
            buttons[at]->setGeometry(TwipsRect(900, top[at], 195, 285).translated(extra, 0));
    }
}

void frm_Main::ChooseAlgorithm(HashRow row, int index) {
    (row == HashRow::MD ? m_state.lngMDHashType : m_state.lngSHAHashType) = index;
    ShowAlgorithm(row, index);
    if (m_window.bStrMode) {
        CalcString();
        return;
    }
    // With a file shown, that one digest is computed again; while a file
    // computation runs, when it ends.
    m_fileWork->AlgorithmChosen(row);
}

// ------------------------------------------------------- file computations --

bool frm_Main::ShellCalcFileHash(const std::string& strFileName) {
    if (m_bClosed)
        return false;
    return m_fileWork->Submit(strFileName);
}

bool frm_Main::CancelFileWork() {
    return !m_bClosed && m_fileWork->Cancel();
}

bool frm_Main::Busy() const {
    return m_fileWork->Busy();
}

void frm_Main::ShowFilePage() {
    ShowCaption(fraCalcFile, tr("计算文件哈希"));
    for (QLineEdit* field : std::initializer_list<QLineEdit*>{
             txtMd5, txtSha1, txtCrc32, txtFileName, txtCreateTime, txtModifyTime})
        field->clear();
    ShowCaption(cmdType, tr("计算字符串>"));
    ShowPage(fraCalcFile, fraCalcText);
    m_window.bStrMode = false;
}

void frm_Main::RestoreSetting(HashRow row, std::int32_t index) {
    (row == HashRow::MD ? m_state.lngMDHashType : m_state.lngSHAHashType) = index;
}

void frm_Main::RepaintWindow() {
    repaint();
}

void frm_Main::ShowFileResults(const FileResults& results) {
    // The case setting may have changed in the options dialog while the
    // file was read: every value follows the setting as it is now.
    txtMd5->ShowValue(InCase(results.md, m_state.bLowerHash));
    txtSha1->ShowValue(InCase(results.sha, m_state.bLowerHash));
    txtCrc32->ShowValue(InCase(results.crc, m_state.bLowerHash));
    txtFileName->setText(QFile::decodeName(QByteArray::fromStdString(results.path)));
    ShowCaption(fraCalcFile, tr("计算文件哈希 %1").arg(SizeText()));
    txtCreateTime->setText(QString::fromStdString(results.createTime));
    txtModifyTime->setText(QString::fromStdString(results.modifyTime));
}

QString frm_Main::SizeText() const {
    if (m_fileWork->ShownFile().empty())
        return QString();
    const std::int64_t size = m_fileWork->ShownFacts().size;
    if (size < 0)
        return tr("[None字节]");
    return tr("[%1字节]", nullptr, PluralCount(size)).arg(static_cast<qlonglong>(size));
}

CompareValues frm_Main::ShownDigests() const {
    const bool lower = m_state.bLowerHash;
    const auto name = [](HashRow row, std::int32_t index) {
        return NameOf(SelectDigest(row, index));
    };
    if (m_window.bStrMode)
        return {InCase(m_textShown.md, lower), InCase(m_textShown.sha, lower),
                InCase(m_textShown.crc, lower), name(HashRow::MD, m_state.lngMDHashType),
                name(HashRow::SHA, m_state.lngSHAHashType)};
    const FileWork& work = *m_fileWork;
    return {InCase(work.ShownValue(HashRow::MD), lower),
            InCase(work.ShownValue(HashRow::SHA), lower),
            InCase(work.ShownValue(HashRow::CRC), lower),
            name(HashRow::MD, work.ShownAlgorithm(HashRow::MD)),
            name(HashRow::SHA, work.ShownAlgorithm(HashRow::SHA))};
}

void frm_Main::ShowDigest(HashRow row, const std::string& value) {
    ResultField* const field[] = {txtMd5, txtSha1, txtCrc32};
    field[static_cast<std::size_t>(row)]->ShowValue(InCase(value, m_state.bLowerHash));
}

// ------------------------------------------------ verifying without typing --

namespace {

// A control where Ctrl+V puts text; read-only fields are not.
bool TakesText(const QWidget* control) {
    if (const auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(control))
        return !rich->isReadOnly();
    return false;
}

} // namespace

void frm_Main::ShowVerdict(HashRow row, const std::optional<DigestVerdict>& verdict) {
    m_verdictMarks->Show(row, verdict);
}

bool frm_Main::PasteToVerify() {
    // Only the file page's values are checked; the text page's box takes
    // the paste as text.
    if (m_bClosed || m_window.bStrMode)
        return false;
    if (const QWidget* focus = QApplication::focusWidget(); focus && TakesText(focus))
        return false;
    return m_fileWork->VerifyPasted(UiSeams::Current().ClipboardText().toStdString());
}

// ------------------------------------------------------------ result actions --

void frm_Main::cmdOpen_Click() {
    const QString path = ShowOpenDialog(this, tr("打开文件"));
    if (!path.isEmpty())
        ShellCalcFileHash(QFile::encodeName(path).toStdString());
}

void frm_Main::cmdCopy_Click() {
    const CompareValues digests = ShownDigests();
    const FileResults& file = m_fileWork->ShownFacts();
    const ReportFields fields{
        digests.mdName.toStdU16String(),
        digests.md.toStdU16String(),
        digests.shaName.toStdU16String(),
        digests.sha.toStdU16String(),
        digests.crc.toStdU16String(),
        QFile::decodeName(QByteArray::fromStdString(file.path)).toStdU16String(),
        SizeText().toStdU16String(),
        QString::fromStdString(file.createTime).toStdU16String(),
        QString::fromStdString(file.modifyTime).toStdU16String()};
    const ReportLabels labels{tr("文件").toStdU16String(), tr("大小").toStdU16String(),
                              tr("创建时间").toStdU16String(), tr("修改时间").toStdU16String()};
    UiSeams::Current().SetClipboardText(
        QString::fromStdU16String(BuildReport(fields, labels, m_window.bStrMode)));
}

void frm_Main::cmdCopyHash_Click(int index) {
    const CompareValues digests = ShownDigests();
    UiSeams::Current().SetClipboardText(index == 0   ? digests.md
                                        : index == 1 ? digests.sha
                                                     : digests.crc);
}

void frm_Main::cmdCompare_Click() {
    const CompareValues digests = ShownDigests();
    if (digests.md.isEmpty() || digests.md == QLatin1String("None")) {
        UiSeams::Current().MessageBox(this, tr("请先计算哈希值"), tr("提示"));
        return;
    }
    frm_Comp dialog(this, digests, m_state.bAlwaysOnTop);
    m_runDialog(dialog);
}

void frm_Main::cmdSet_Click() {
    frm_Set dialog(this, m_state, m_iniPath, {txtMd5, txtSha1, txtCrc32});
    m_runDialog(dialog);
}

void frm_Main::cmdAbout_Click() {
    frm_About dialog(this, m_state.bAlwaysOnTop);
    m_runDialog(dialog);
}

// ------------------------------------------------------------------ tests --

void frm_Main::SetProgressTap(IProgressTap* tap) {
    m_band->SetTap(tap);
}
