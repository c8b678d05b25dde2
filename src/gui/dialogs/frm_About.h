#pragma once
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;

// Shows the program's name, version, date, copyright and a home-page link.
class frm_About : public QDialog {
    Q_OBJECT
public:
    frm_About(QWidget* owner, bool bAlwaysOnTop);

protected:
    // Clicks on the home-page label open the home page.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void OpenHomePage();

    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* lblVer = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblCR = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lblURL = nullptr;
    QPushButton* cmdOk = nullptr;
};
