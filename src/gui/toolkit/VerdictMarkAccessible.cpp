/*
 * Takes the name and description from the button's default action at each query, so a changed
 * verdict is read without any update here; with no such action both are empty.
 */
#include "gui/toolkit/VerdictMarkAccessible.h"

#include <QAction>
#include <QToolButton>

VerdictMarkAccessible::VerdictMarkAccessible(QToolButton* button)
    : QAccessibleWidget(button, QAccessible::Graphic) {}

QString VerdictMarkAccessible::text(QAccessible::Text kind) const {
    const auto* button = static_cast<const QToolButton*>(widget());
    const QAction* mark = button->defaultAction();
    switch (kind) {
    case QAccessible::Name:
        return mark ? mark->text() : QString();
    case QAccessible::Description:
        return mark ? mark->toolTip() : QString();
    default:
        return QAccessibleWidget::text(kind);
    }
}

QStringList VerdictMarkAccessible::actionNames() const {
    return {};
}
