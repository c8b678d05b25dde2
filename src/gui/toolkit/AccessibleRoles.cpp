#include "gui/toolkit/AccessibleRoles.h"

#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/ProgressBarAccessible.h"
#include "gui/toolkit/RadioGroup.h"
#include "gui/toolkit/ResultField.h"
#include "gui/toolkit/VerdictMarkAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QToolButton>

namespace {

QAccessibleInterface* MakeInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked once per class of the object, most derived first.
    if (className == QLatin1String("ProgressBar")) {
        if (auto* bar = qobject_cast<ProgressBar*>(object))
            return new ProgressBarAccessible(bar);
    }
    if (className == QLatin1String("RadioGroup"))
        return new QAccessibleWidget(widget, QAccessible::Grouping);
    // A value field shows no icon button but the verdict mark.
    if (className == QLatin1String("QLineEditIconButton") &&
        qobject_cast<ResultField*>(widget->parentWidget())) {
        if (auto* button = qobject_cast<QToolButton*>(object))
            return new VerdictMarkAccessible(button);
    }
    // Our forms are named frm_...; one made straight from QWidget (dialogs
    // have their own role) would otherwise be a filler.
    const QMetaObject* type = object->metaObject();
    if (widget->isWindow() && className.startsWith(QLatin1String("frm_")) &&
        className == QLatin1String(type->className()) &&
        type->superClass() == &QWidget::staticMetaObject)
        return new QAccessibleWidget(widget, QAccessible::Window);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(MakeInterface);
}
