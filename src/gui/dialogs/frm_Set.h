#pragma once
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
    // txtCrc32 to re-case on save.
    frm_Set(QWidget* mainWindow, AppState& state, QList<QLineEdit*> resultFields);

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
