/*
 * Gives a control a one-pixel border by one of two routes, chosen by its class. Frames without a
 * branch of their own are set through their frame properties; other controls get a style sheet,
 * narrowed by object name where there is one. Only the style sheet route goes on to set the marker
 * property at the end.
 */
#include "gui/toolkit/mod_MakeFlat.h"

#include <QAbstractButton>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

void MakeFlat(QWidget* control) {
    if (!control)
        return;
    // A style sheet keeps the edge thin on every style; the selector limits it
    // to this one control so that its children are not affected.
    const QString name = control->objectName();
    // A control named "edit1" gives [objectName="edit1"]; without a name the selector stays empty,
    // and the rule also reaches children of the same class.
    const QString selector =
        name.isEmpty() ? QString() : QStringLiteral("[objectName=\"%1\"]").arg(name);
    QString sheet;
    if (qobject_cast<QAbstractButton*>(control)) {
        sheet = QStringLiteral("QPushButton%1 { border: 1px solid palette(dark); "
                               "background: palette(button); padding: 0px; }"
                               "QPushButton%1:hover { background: palette(light); }"
                               "QPushButton%1:pressed { background: palette(midlight); }"
                               "QPushButton%1:focus { border: 1px solid palette(highlight); }")
                    .arg(selector);
    } else if (qobject_cast<QLineEdit*>(control)) {
        sheet = QStringLiteral("QLineEdit%1 { border: 1px solid palette(dark); "
                               "background: palette(button); padding: 0px 2px; }")
                    .arg(selector);
    } else if (qobject_cast<QPlainTextEdit*>(control)) {
        sheet = QStringLiteral("QPlainTextEdit%1 { border: 1px solid palette(dark); "
                               "background: palette(button); }")
                    .arg(selector);
    } else if (auto* frame = qobject_cast<QFrame*>(control)) {
        // QPlainTextEdit is a QFrame as well, so its test must come first or it would end up here.
        frame->setFrameShape(QFrame::Box);
        frame->setFrameShadow(QFrame::Plain);
        frame->setLineWidth(1);
        return;
    } else {
        sheet = QStringLiteral("%1%2 { border: 1px solid palette(dark); }")
                    .arg(QString::fromLatin1(control->metaObject()->className()), selector);
    }
    // This replaces any style sheet set on the control earlier.
    control->setStyleSheet(sheet);
    control->setProperty("quorbixFlat", true);
}
