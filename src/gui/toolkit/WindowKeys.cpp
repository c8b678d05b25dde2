#include "gui/toolkit/WindowKeys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QRadioButton>
#include <QWidget>

#include <algorithm>

namespace {
// An option button that Tab passes over: another of its set is chosen, and
// the arrows choose among them.
bool PassedOption(const QWidget* control) {
    const auto* option = qobject_cast<const QRadioButton*>(control);
    if (!option || !option->autoExclusive() || option->isChecked() || !option->parentWidget())
        return false;
    const auto siblings =
        option->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(siblings.begin(), siblings.end(), [](const QRadioButton* sibling) {
        return sibling->autoExclusive() && sibling->isChecked();
    });
}

// Takes Tab focus as Tab would give it: shown, enabled, the window's own.
bool TakesTabFocus(const QWidget* control, const QWidget* window) {
    return control != window && !PassedOption(control) && control->window() == window &&
           (control->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && control->isVisible() &&
           control->isEnabled() && control->focusProxy() == nullptr;
}
} // namespace

WindowKeys::WindowKeys(QWidget* window) : QObject(window), m_window(window) {
    // The keys are taken on their way to the focused control rather than by
    // window shortcuts, which a tool window (the options dialog) does not
    // get while it is the active window.
    qApp->installEventFilter(this);
}

void WindowKeys::Install(QWidget* window) {
    if (window && !window->findChild<WindowKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new WindowKeys(window);
}

bool WindowKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != m_window)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
    if (held == Qt::ControlModifier && (key->key() == Qt::Key_W || key->key() == Qt::Key_Q)) {
        m_window->close();
        return true;
    }
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
        (held & ~Qt::ShiftModifier) == Qt::ControlModifier) {
        // Shift+Tab arrives as Backtab with Shift held.
        MoveFocus(m_window, key->key() == Qt::Key_Tab && !(held & Qt::ShiftModifier));
        return true;
    }
    return false;
}

bool WindowKeys::MoveFocus(QWidget* window, bool forward) {
    QWidget* const from = window->focusWidget() ? window->focusWidget() : window;
    for (QWidget* control = forward ? from->nextInFocusChain() : from->previousInFocusChain();
         control && control != from;
         control = forward ? control->nextInFocusChain() : control->previousInFocusChain()) {
        if (TakesTabFocus(control, window)) {
            control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return false;
}
