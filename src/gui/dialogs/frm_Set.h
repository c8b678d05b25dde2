#pragma once
#include "gui/toolkit/DisplayServer.h"

#include <QDialog>
#include <QList>

#include <string>

struct AppState;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The options dialog: four settings, applied at once by "保存", which also
// writes them to Set.ini then, so that a log-out (SIGTERM) or a crash before
// the main window closes does not lose them. Closing it by its title bar
// applies nothing.
class frm_Set : public QDialog {
    Q_OBJECT
public:
    // mainWindow: SetTopMost target on save; iniPath: the settings file the
    // close writes too; resultFields: txtMd5, txtSha1, txtCrc32 to re-case on
    // save; bOnTopAvailable: false where the window system ignores "stay on
    // top", which greys the box and says why.
    frm_Set(QWidget* mainWindow, AppState& state, std::string iniPath,
            QList<QLineEdit*> resultFields, bool bOnTopAvailable = WindowsCanStayOnTop());

private:
    void CreateControls();
    void Save();

    QWidget* m_mainWindow;
    AppState& m_state;
    std::string m_iniPath;
    QList<QLineEdit*> m_resultFields;

    QCheckBox* chkAlwaysOnTop = nullptr;
    QCheckBox* chkAddMenu = nullptr;
    QCheckBox* chkCalcStr = nullptr;
    QCheckBox* chkLowerHash = nullptr;
    QPushButton* cmdSave = nullptr;
};
