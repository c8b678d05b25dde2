#include "gui/dialogs/frm_Set.h"

#include "gui/toolkit/DisplayServer.h"
#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/UiSeams.h"
#include "gui/toolkit/WindowKeys.h"
#include "gui/toolkit/mod_MakeFlat.h"
#include "gui/toolkit/mod_WindowServices.h"
#include "settings/AppState.h"
#include "settings/mod_Config.h"
#include "settings/mod_Reg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {
QCheckBox* MakeCheckBox(QWidget* parent, const char* name, const QString& caption,
                        const QRect& place) {
    return Place(new QCheckBox(caption, parent), QLatin1String(name), caption, place);
}
} // namespace

frm_Set::frm_Set(QWidget* mainWindow, AppState& state, std::string iniPath,
                 QList<QLineEdit*> resultFields, bool bOnTopAvailable)
    : QDialog(mainWindow, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_mainWindow(mainWindow), m_state(state), m_iniPath(std::move(iniPath)),
      m_resultFields(std::move(resultFields)) {
    NameForm(this, QStringLiteral("frm_Set"));
    setWindowTitle(tr("选项"));
    setFixedSize(TwipsToPixels(2235), TwipsToPixels(2205));
    CreateControls();

    ClearWindowIcon(this);
    MakeFlat(cmdSave);
    chkAlwaysOnTop->setChecked(m_state.bAlwaysOnTop);
    chkAddMenu->setChecked(m_state.bAddMenu);
    chkCalcStr->setChecked(m_state.bCalcString);
    chkLowerHash->setChecked(m_state.bLowerHash);
    if (!bOnTopAvailable) {
        // The box keeps the setting, which still counts under an X server;
        // here it could not be changed to any effect.
        chkAlwaysOnTop->setEnabled(false);
        chkAlwaysOnTop->setToolTip(tr("Wayland 桌面不允许程序让窗口总在最前"));
    }
    SetTopMost(this, m_state.bAlwaysOnTop);
}

void frm_Set::CreateControls() {
    chkAlwaysOnTop =
        MakeCheckBox(this, "chkAlwaysOnTop", tr("总在最前"), TwipsRect(240, 240, 1875, 255));
    chkAddMenu =
        MakeCheckBox(this, "chkAddMenu", tr("添加到右键菜单"), TwipsRect(240, 600, 1875, 255));
    chkCalcStr =
        MakeCheckBox(this, "chkCalcStr", tr("默认为计算字符串"), TwipsRect(240, 960, 1875, 255));
    chkLowerHash =
        MakeCheckBox(this, "chkLowerHash", tr("小写哈希值格式"), TwipsRect(240, 1320, 1875, 255));

    // No default button: Enter does not save.
    cmdSave = Place(MakeButton(this, tr("保存")), QStringLiteral("cmdSave"), tr("保存"),
                    TwipsRect(720, 1860, 975, 285));
    connect(cmdSave, &QPushButton::clicked, this, &frm_Set::Save);

    // Top to bottom, as the boxes are read.
    setTabOrder(chkAlwaysOnTop, chkAddMenu);
    setTabOrder(chkAddMenu, chkCalcStr);
    setTabOrder(chkCalcStr, chkLowerHash);
    setTabOrder(chkLowerHash, cmdSave);
    WindowKeys::Install(this);
}

void frm_Set::Save() {
    m_state.bAlwaysOnTop = chkAlwaysOnTop->isChecked();
    m_state.bAddMenu = chkAddMenu->isChecked();
    m_state.bCalcString = chkCalcStr->isChecked();
    m_state.bLowerHash = chkLowerHash->isChecked();
    // On disk before anything else, as the close writes them: the program may
    // be ended without a close. A file that cannot be written is left to the
    // close, which writes again and reports an owner it could not give.
    SaveSettings(m_state, m_iniPath);

    SetTopMost(m_mainWindow, m_state.bAlwaysOnTop);
    // Written (or removed) on every save, so a moved program is pointed at anew.
    // The setting keeps the user's choice either way; an entry that could not
    // be made is said, so the ticked box does not pass for one. Removing an
    // entry that is not there fails quietly.
    const bool entryMade = SetShellMenu(m_state.bAddMenu) || !m_state.bAddMenu;

    for (QLineEdit* field : m_resultFields) {
        // The error marker is never re-cased.
        if (!field || field->text() == QLatin1String("None"))
            continue;
        const QString recased =
            m_state.bLowerHash ? field->text().toLower() : field->text().toUpper();
        // A text set again unchanged would still move the cursor to its end.
        if (recased != field->text())
            field->setText(recased);
    }
    if (!entryMade)
        UiSeams::Current().MessageBox(this, tr("无法添加到右键菜单"), tr("选项"));
    accept();
}
