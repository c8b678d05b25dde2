#pragma once
#include <QDialog>
#include <QString>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RadioGroup;

// What the compare dialog copies from the main window when it opens: the three
// values shown (txtMd5, txtSha1, txtCrc32) and the names of the current MD and
// SHA algorithms (captions of lblMain(0) and lblMain(1)).
struct CompareValues {
    QString md, sha, crc, mdName, shaName;
};

// Checks a typed or pasted value against one of the three values, ignoring
// case. Built afresh at every opening, so nothing carries over.
class frm_Comp : public QDialog {
    Q_OBJECT
public:
    frm_Comp(QWidget* owner, const CompareValues& values, bool bAlwaysOnTop);

private:
    void CreateControls();
    void Compare();
    void Paste();
    void Clear();

    std::array<QLabel*, 3> lblHash{};
    std::array<QLineEdit*, 3> txtHash{};
    RadioGroup* grpType = nullptr;
    std::array<QRadioButton*, 3> optHash{};
    QLabel* lblComp = nullptr;
    QLineEdit* txtComp = nullptr;
    QLabel* lblType = nullptr;
    QPushButton* cmdComp = nullptr;
    QPushButton* cmdPaste = nullptr;
    QPushButton* cmdClear = nullptr;
    QPushButton* cmdClose = nullptr;
};
