#include "gui/dialogs/frm_About.h"

#include "Version.h"
#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/UiSeams.h"
#include "gui/toolkit/WindowKeys.h"
#include "gui/toolkit/mod_WindowServices.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

namespace {
// A label of the frame in its designed font, at its designed place.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, const QRect& place) {
    auto* label = new QLabel(caption, parent);
    NameControl(label, QLatin1String(name), caption);
    label->setFont(MsSansSerif825());
    FitLabel(label, place);
    return label;
}
} // namespace

frm_About::frm_About(QWidget* owner, bool bAlwaysOnTop)
    : QDialog(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    NameForm(this, QStringLiteral("frm_About"));
    setWindowTitle(tr("关于"));
    setFixedSize(TwipsToPixels(3375), TwipsToPixels(2280));
    // Has to come before the captions below: until it returns, the control pointers are still
    // null.
    CreateControls();

    ShowCaption(lblVer, tr("版本号: %1.%2.%3")
                            .arg(QUORBIX_VERSION_MAJOR)
                            .arg(QUORBIX_VERSION_MINOR)
                            .arg(QUORBIX_VERSION_PATCH));
    // Fitted a second time because CreateControls fitted this label while its text was still
    // empty.
    FitLabel(lblVer, TwipsRect(300, 240, 990, 195));
    ShowCaption(lblCR, QStringLiteral(QUORBIX_COPYRIGHT));
    FitLabel(lblCR, TwipsRect(300, 540, 2265, 195));

    // Centred by the real widths: the designed left edge, 1260 twips, is not the middle, which for
    // a 975 wide button in a 3375 wide form is (3375 - 975) / 2 = 1200. The y position is kept.
    cmdOk->move((width() - cmdOk->width()) / 2, cmdOk->y());
    SetTopMost(this, bAlwaysOnTop);
}

void frm_About::CreateControls() {
    Label2 = new QLabel(QStringLiteral("Quorbix"), this);
    NameControl(Label2, QStringLiteral("Label2"), Label2->text());
    Label2->setFont(DesignedFont(QStringLiteral("Tahoma"), 24));
    FitLabel(Label2, TwipsRect(300, 60, 2775, 585));

    Frame1 = new QGroupBox(this);
    NameControl(Frame1, QStringLiteral("Frame1"), tr("版本信息"));
    Frame1->setGeometry(TwipsRect(60, 660, 3255, 1215));

    lblVer = MakeLabel(Frame1, "lblVer", QString(), TwipsRect(300, 240, 990, 195)); // set at load
    lblDate =
        MakeLabel(Frame1, "lblDate", QStringLiteral("2013.04.23"), TwipsRect(1740, 240, 810, 195));
    lblCR = MakeLabel(Frame1, "lblCR", QString(), TwipsRect(300, 540, 2265, 195));
    Label1 = MakeLabel(Frame1, "Label1", tr("主页:"), TwipsRect(300, 840, 840, 195));

    // This text is also the link's target: OpenHomePage puts the scheme in front of it, so a
    // change to the caption changes the page that opens.
    lblURL = new QLabel(QStringLiteral(QUORBIX_HOMEPAGE), Frame1);
    NameControl(lblURL, QStringLiteral("lblURL"), lblURL->text());
    QFont urlFont = MsSansSerif825();
    urlFont.setUnderline(true);
    lblURL->setFont(urlFont);
    // The theme's link colour, which reads on its background, light or dark,
    // and follows a change of theme.
    lblURL->setForegroundRole(QPalette::Link);
    lblURL->setCursor(Qt::PointingHandCursor);
    FitLabel(lblURL, TwipsRect(1200, 840, 1485, 195));
    KeepRightOf(lblURL, Label1);
    // QLabel has no clicked signal for this, so the label's mouse events are watched in
    // eventFilter.
    lblURL->installEventFilter(this);

    cmdOk = new QPushButton(tr("确定"), this);
    NameControl(cmdOk, QStringLiteral("cmdOk"), cmdOk->text());
    cmdOk->setFont(SimSun9());
    cmdOk->setGeometry(TwipsRect(1260, 1920, 975, 315));
    cmdOk->setDefault(true);
    cmdOk->setFocus();
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
    WindowKeys::Install(this);
}

bool frm_About::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends the release to the widget that took the press, even when the pointer has left it.
    // That is why the position is tested below: dragging off the label before letting go cancels
    // the click.
    if (watched == lblURL && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // A click: the left button released over the label.
        if (mouse->button() == Qt::LeftButton &&
            lblURL->rect().contains(mouse->position().toPoint())) {
            OpenHomePage();
            // Handled here, so the label does not get the release as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frm_About::OpenHomePage() {
    // The address is shown without a scheme; the home page is served over
    // https. A browser that cannot be started is not reported.
    UiSeams::Current().OpenUrl(QUrl(QStringLiteral("https://") + lblURL->text()));
}
