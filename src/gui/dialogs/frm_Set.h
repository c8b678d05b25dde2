#pragma once
#include "gui/toolkit/DisplayServer.h"

#include <QDialog>
#include <QList>

struct AppState;
class QCheckBox;
class QLineEdit;
class QPushButton;

// The options dialog: four settings, applied at once by "保存". Closing it by
// its title bar applies nothing.
class frm_Set : public QDialog {
    Q_OBJECT
public:
    // mainWindow: SetTopMost target on save; resultFields: txtMd5, txtSha1,
    // txtCrc32 to re-case on save; bOnTopAvailable: false where the window
    // system ignores "stay on top", which greys the box and says why.
    frm_Set(QWidget* mainWindow, AppState& state, QList<QLineEdit*> resultFields,
            bool bOnTopAvailable = WindowsCanStayOnTop());

private:
    void CreateControls();
    void Save();

    QWidget* m_mainWindow;
    AppState& m_state;
    QList<QLineEdit*> m_resultFields;

    QCheckBox* chkAlwaysOnTop = nullptr;
    QCheckBox* chkAddMenu = nullptr;
    QCheckBox* chkCalcStr = nullptr;
    QCheckBox* chkLowerHash = nullptr;
    QPushButton* cmdSave = nullptr;
};
