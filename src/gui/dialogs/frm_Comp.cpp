#include "gui/dialogs/frm_Comp.h"

#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/OneLineBox.h"
#include "gui/toolkit/RadioGroup.h"
#include "gui/toolkit/UiSeams.h"
#include "gui/toolkit/WindowKeys.h"
#include "gui/toolkit/mod_MakeFlat.h"
#include "gui/toolkit/mod_WindowServices.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {
// A line edit cuts longer text, whether typed or set by code. A 512-bit digest takes 128 hex
// digits and fits whole.
constexpr int kMaxValueLength = 255;

// Designed places of the value rows, by index: 0 MD, 1 SHA, 2 CRC-32.
const std::array<QRect, 3> kLabelRects = {
    TwipsRect(240, 180, 375, 195), TwipsRect(240, 480, 450, 195), TwipsRect(240, 780, 555, 195)};
// Given in form coordinates; CreateControls shifts them into the option group.
const std::array<QRect, 3> kOptionRects = {TwipsRect(960, 1470, 1095, 255),
                                           TwipsRect(2160, 1470, 1095, 255),
                                           TwipsRect(3360, 1470, 1095, 255)};
const QRect kCompLabelRect = TwipsRect(240, 1080, 600, 195);
const QRect kTypeLabelRect = TwipsRect(240, 1500, 420, 195);

QLineEdit* MakeValueBox(QWidget* parent, FieldUse use) {
    QLineEdit* box = MakeValueField(parent, use);
    box->setMaxLength(kMaxValueLength);
    return box;
}

// The value to compare is one line: a pasted line break does not come in.
QLineEdit* MakeCompareBox(QWidget* parent) {
    auto* box = new OneLineBox(parent);
    UseButtonFace(box);
    box->setMaxLength(kMaxValueLength);
    return box;
}
} // namespace

frm_Comp::frm_Comp(QWidget* owner, const CompareValues& values, bool bAlwaysOnTop)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    NameForm(this, QStringLiteral("frm_Comp"));
    setWindowTitle(tr("比较哈希值"));
    setFixedSize(TwipsToPixels(5475), TwipsToPixels(2265));
    CreateControls();

    ClearWindowIcon(this);
    SetFormFont(this);

    txtHash[0]->setText(values.md);
    txtHash[1]->setText(values.sha);
    txtHash[2]->setText(values.crc);
    // Long digests show their start, not their end.
    for (QLineEdit* box : txtHash)
        box->setCursorPosition(0);

    ShowCaption(optHash[0], values.mdName);
    ShowCaption(optHash[1], values.shaName);
    // Row 2 is left out because no name is passed for it: it keeps the CRC32 caption from
    // CreateControls. With shaName "SHA256", row 1 reads "SHA256:" and its box is announced as
    // "SHA256".
    for (int k = 0; k < 2; ++k) {
        ShowCaption(lblHash[k], optHash[k]->text() + QLatin1Char(':'));
        txtHash[k]->setAccessibleName(optHash[k]->text());
    }
    // Sizes follow the captions and the form font, both set only now.
    for (int k = 0; k < 3; ++k) {
        FitLabel(lblHash[k], kLabelRects[k]);
        KeepLeftOf(lblHash[k], txtHash[k]);
    }
    FitLabel(lblComp, kCompLabelRect);
    KeepLeftOf(lblComp, txtComp);
    FitLabel(lblType, kTypeLabelRect);

    const std::array<QWidget*, 8> flatControls = {txtHash[0], txtHash[1], txtHash[2], txtComp,
                                                  cmdComp,    cmdPaste,   cmdClear,   cmdClose};
    for (QWidget* control : flatControls)
        MakeFlat(control);

    SetTopMost(this, bAlwaysOnTop);
    // The entry is where the user starts, so typing works at once.
    txtComp->setFocus();
}

void frm_Comp::CreateControls() {
    const QString designedNames[3] = {QStringLiteral("MD5"), QStringLiteral("SHA1"),
                                      QStringLiteral("CRC32")};
    // The option buttons lie in one borderless group, which assistive tools
    // read as "类型"; their places stay the designed ones in the form.
    const QRect groupRect = kOptionRects[0].united(kOptionRects[2]);
    grpType = new RadioGroup(this, tr("类型"));
    grpType->setObjectName(QStringLiteral("grpType"));
    grpType->setGeometry(groupRect);
    for (int k = 0; k < 3; ++k) {
        lblHash[k] = new QLabel(designedNames[k] + QLatin1Char(':'), this);
        NameControl(lblHash[k], ArrayName("lblHash", k), lblHash[k]->text());
        txtHash[k] = Place(MakeValueBox(this, FieldUse::ReadOnly), ArrayName("txtHash", k),
                           designedNames[k], TwipsRect(900, 180 + 300 * k, 4335, 270));
        optHash[k] = Place(new QRadioButton(designedNames[k], grpType), ArrayName("optHash", k),
                           designedNames[k], kOptionRects[k].translated(-groupRect.topLeft()));
    }
    optHash[0]->setChecked(true);

    lblComp = new QLabel(tr("对比值:"), this);
    NameControl(lblComp, QStringLiteral("lblComp"), lblComp->text());
    txtComp = Place(MakeCompareBox(this), QStringLiteral("txtComp"), tr("对比值"),
                    TwipsRect(900, 1080, 4335, 270));
    lblComp->setBuddy(txtComp);
    // Read without the access-key mark it may have in a translation.
    lblComp->setAccessibleName(SpokenCaption(lblComp->text()));

    lblType = new QLabel(tr("类型:"), this);
    NameControl(lblType, QStringLiteral("lblType"), lblType->text());
    lblType->setBuddy(grpType);
    lblType->setAccessibleName(SpokenCaption(lblType->text()));

    cmdComp = Place(MakeButton(this, tr("比较")), QStringLiteral("cmdComp"), tr("比较"),
                    TwipsRect(900, 1860, 975, 315));
    cmdPaste = Place(MakeButton(this, tr("粘贴")), QStringLiteral("cmdPaste"), tr("粘贴"),
                     TwipsRect(1980, 1860, 975, 315));
    cmdClear = Place(MakeButton(this, tr("清除")), QStringLiteral("cmdClear"), tr("清除"),
                     TwipsRect(3060, 1860, 975, 315));
    cmdClose = Place(MakeButton(this, tr("关闭")), QStringLiteral("cmdClose"), tr("关闭"),
                     TwipsRect(4140, 1860, 975, 315));

    // Reading order, top to bottom and left to right; the focus still starts
    // in txtComp.
    const std::array<QWidget*, 11> tabOrder = {txtHash[0], txtHash[1], txtHash[2], txtComp,
                                               optHash[0], optHash[1], optHash[2], cmdComp,
                                               cmdPaste,   cmdClear,   cmdClose};
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    connect(cmdComp, &QPushButton::clicked, this, &frm_Comp::Compare);
    connect(cmdPaste, &QPushButton::clicked, this, &frm_Comp::Paste);
    connect(cmdClear, &QPushButton::clicked, this, &frm_Comp::Clear);
    // Esc and the close box reject the dialog as well: all three just close.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);
    WindowKeys::Install(this);
}

// With the SHA option checked, "ab12" matches a shown "AB12", while "ab12 " with a blank at its
// end does not. Only an entry of no characters at all is turned away first; one made of blanks is
// compared.
void frm_Comp::Compare() {
    if (txtComp->text().isEmpty()) {
        UiSeams::Current().MessageBox(this, tr("请先输入对比哈希值"), tr("提示"));
        txtComp->setFocus();
        return;
    }
    // CRC-32 is the fallback, so its button needs no test of its own.
    int k = 2;
    if (optHash[0]->isChecked())
        k = 0;
    else if (optHash[1]->isChecked())
        k = 1;
    // Case does not count; every other character does, blanks included.
    const bool same = txtHash[k]->text().toUpper() == txtComp->text().toUpper();
    UiSeams::Current().MessageBox(this, same ? tr("ok，哈希值相同") : tr("哈希值不同"), tr("提示"));
}

void frm_Comp::Paste() {
    // The clipboard's first line, as every paste into the box takes.
    const QString text = OneLineBox::FirstLine(UiSeams::Current().ClipboardText());
    if (text.isEmpty())
        return;
    txtComp->setText(text);
    txtComp->setFocus();
}

// The three values and the checked option stay, ready for another entry.
void frm_Comp::Clear() {
    txtComp->clear();
    txtComp->setFocus();
}
