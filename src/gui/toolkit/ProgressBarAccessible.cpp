/*
 * Answers assistive tools straight from the live bar, keeping no copy of its state: the name and
 * the value as text go out through text(), the numbers through the value interface that
 * interface_cast hands over.
 */
#include "gui/toolkit/ProgressBarAccessible.h"

#include "gui/toolkit/ProgressBar.h"

ProgressBarAccessible::ProgressBarAccessible(ProgressBar* bar)
    : QAccessibleWidget(bar, QAccessible::ProgressBar) {}

ProgressBar* ProgressBarAccessible::Bar() const {
    // The constructor accepts only a ProgressBar, so the cast back holds.
    return static_cast<ProgressBar*>(widget());
}

void* ProgressBarAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The value interface is a second base at its own address, so the pointer is converted to it
    // before it becomes a void pointer.
    if (type == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString ProgressBarAccessible::text(QAccessible::Text kind) const {
    const ProgressBar* bar = Bar();
    switch (kind) {
    case QAccessible::Name:
        return bar->SpokenName();
    case QAccessible::Value:
        return QStringLiteral("%1%").arg(bar->Percent());
    default:
        return QAccessibleWidget::text(kind);
    }
}

QVariant ProgressBarAccessible::currentValue() const {
    return Bar()->Percent();
}

void ProgressBarAccessible::setCurrentValue(const QVariant& /*value*/) {}

QVariant ProgressBarAccessible::maximumValue() const {
    return 100;
}

QVariant ProgressBarAccessible::minimumValue() const {
    return 0;
}

QVariant ProgressBarAccessible::minimumStepSize() const {
    return 1;
}
