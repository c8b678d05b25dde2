/*
 * Creates, names and places form widgets through free functions that keep no state between calls.
 * Spoken names set by NameControl and ShowCaption go through SpokenFor, which decides whether '&'
 * is a mark or plain text. The Keep functions work from a label's current geometry, so give the
 * label its caption and size first (FitLabel or SetAutoSizeCaption) and move things afterwards.
 */
#include "gui/toolkit/FormToolkit.h"

#include "gui/toolkit/ButtonKeys.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <algorithm>

QString ArrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

QString SpokenCaption(const QString& caption) {
    QString spoken;
    spoken.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            // An '&' at the very end marks nothing and is dropped; stepping on would index past
            // the string.
            if (i + 1 == caption.size())
                break;
            // The character after a mark is copied untested, so the second '&' of a pair survives:
            // "Save && &Exit" becomes "Save & Exit".
            ++i;
        }
        spoken += caption[i];
    }
    return spoken;
}

namespace {
// Buttons and labels with a buddy draw '&' as the underline of an access key.
QString SpokenFor(const QWidget* control, const QString& caption) {
    // The buddy is looked up at call time: set it before naming the label, or the '&' stays in the
    // spoken name.
    const auto* label = qobject_cast<const QLabel*>(control);
    if (qobject_cast<const QAbstractButton*>(control) || (label && label->buddy()))
        return SpokenCaption(caption);
    return caption;
}
} // namespace

void NameControl(QWidget* control, const QString& name, const QString& spoken) {
    control->setObjectName(name);
    control->setAccessibleDescription(name);
    control->setAccessibleName(SpokenFor(control, spoken));
}

void NameForm(QWidget* form, const QString& name) {
    form->setObjectName(name);
    form->setAccessibleDescription(name);
}

QFont DesignedFont(const QString& family, double points) {
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

QFont Tahoma825() {
    return DesignedFont(QStringLiteral("Tahoma"), 8.25);
}

QFont SimSun9() {
    return DesignedFont(QStringLiteral("宋体"), 9);
}

QFont MsSansSerif825() {
    return DesignedFont(QStringLiteral("MS Sans Serif"), 8.25);
}

void UseButtonFace(QWidget* control) {
    control->setBackgroundRole(QPalette::Button);
    QPalette palette = control->palette();
    // The colour is copied now, so a later palette change does not reach this Base entry.
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    control->setPalette(palette);
}

QPushButton* MakeButton(QWidget* parent, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    // In a dialog a focused button becomes the default one unless told not to.
    button->setAutoDefault(false);
    button->setDefault(false);
    // Enter presses it while it has the focus, as Space does.
    ButtonKeys::Install(button);
    return button;
}

QLineEdit* MakeValueField(QWidget* parent, FieldUse use) {
    auto* field = new QLineEdit(parent);
    field->setReadOnly(use == FieldUse::ReadOnly);
    UseButtonFace(field);
    return field;
}

void ClearWindowIcon(QWidget* form) {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    form->setWindowIcon(QIcon(blank));
}

void ShowCaption(QWidget* control, const QString& caption) {
    // A control of none of these types keeps its visible text; only its spoken name changes.
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(caption);
    else if (auto* frame = qobject_cast<QGroupBox*>(control))
        frame->setTitle(caption);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(caption);
    // The widget raises the name-changed event itself; a status label that
    // changes is announced this way.
    control->setAccessibleName(SpokenFor(control, caption));
}

void SetAutoSizeCaption(QLabel* label, const QString& caption) {
    ShowCaption(label, caption);
    // Unlike FitLabel, this also shrinks the label when the new caption is shorter.
    label->adjustSize();
}

void FitLabel(QLabel* label, const QRect& designed) {
    // Width and height grow separately: designed 100x13 with a hint of 120x12 gives 120x13.
    label->setGeometry(QRect(designed.topLeft(), designed.size().expandedTo(label->sizeHint())));
}

void KeepLeftOf(QLabel* label, const QWidget* right, int margin) {
    // QRect::right() is the last pixel inside; one more pixel keeps a gap.
    const int overlap = label->geometry().right() + 2 - right->geometry().left();
    // Both widgets need the same parent for the positions to compare. A label over pixels 50 to
    // 149 beside a control at 145 overlaps by 6, moves to 44 and ends at 143.
    if (overlap > 0)
        label->move(std::max(margin, label->x() - overlap), label->y());
}

void KeepInside(QLabel* label, int margin) {
    const QWidget* box = label->parentWidget();
    if (!box)
        return;
    // The box's edge is its outermost pixel on each side.
    const int overflow = label->geometry().right() - (box->width() - 2);
    // In a box 200 wide the last usable pixel is 198, so a label ending at 205 moves left by 7.
    if (overflow > 0)
        label->move(std::max(margin, label->x() - overflow), label->y());
}

void KeepRightOf(QWidget* control, const QLabel* left, int gap) {
    // A gap of 4 leaves three free pixels, as right() is still inside the label.
    const int clear = left->geometry().right() + gap;
    if (control->x() < clear)
        control->move(clear, control->y());
}
