#pragma once
// Small helpers that the dialogs share to lay out and name their controls the
// way they were designed: positions in twips, control-array names, labels that
// size themselves to their caption.
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <algorithm>

// 15 twips make one logical pixel (96 dpi); Qt scales logical pixels on HiDPI.
constexpr int TwipsToPixels(int twips) {
    return twips / 15;
}

inline QRect TwipsRect(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// The designed name goes into objectName and the accessible description, so
// scripts and assistive tools find the control by it; `spoken` is what a
// screen reader says.
inline void NameControl(QWidget* control, const QString& name, const QString& spoken) {
    control->setObjectName(name);
    control->setAccessibleDescription(name);
    control->setAccessibleName(spoken);
}

// Name of a control-array element: "txtHash(2)".
inline QString ArrayName(const char* name, int index) {
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// An auto-size label: at its designed place, and as large as its caption
// needs, but never smaller than designed, so a fallback font that is wider
// than the designed one does not clip the text.
inline void FitLabel(QLabel* label, const QRect& designed) {
    label->setGeometry(QRect(designed.topLeft(), designed.size().expandedTo(label->sizeHint())));
}

// A label that would run under the control to its right (a fallback font
// wider than the designed one) moves left just enough to stay readable, but
// never closer than `margin` to its container's edge.
inline void KeepLeftOf(QLabel* label, const QWidget* right, int margin = 4) {
    const int overlap = label->geometry().right() + 2 - right->geometry().left();
    if (overlap > 0)
        label->move(std::max(margin, label->x() - overlap), label->y());
}

// A control that starts under the label to its left moves right just enough
// to clear it.
inline void KeepRightOf(QWidget* control, const QLabel* left, int gap = 4) {
    const int clear = left->geometry().right() + gap;
    if (control->x() < clear)
        control->move(clear, control->y());
}

// A fully transparent icon: the window shows no icon instead of falling back
// to the application's.
inline void ClearWindowIcon(QWidget* form) {
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    form->setWindowIcon(QIcon(blank));
}
