/*
 * Turns a plain Enter into a click and marks whether a button was last pressed by mouse or by key.
 * The filter is a child of its button, which is how Install avoids adding a second one and how
 * MenuPlace finds the mark. It sees an event before the button does, so the mark is set by the
 * time a handler of that press asks MenuPlace for a position.
 */
#include "gui/toolkit/ButtonKeys.h"

#include <QAbstractButton>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>

ButtonKeys::ButtonKeys(QAbstractButton* button) : QObject(button), m_button(button) {
    button->installEventFilter(this);
}

void ButtonKeys::Install(QAbstractButton* button) {
    if (button && !button->findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly))
        new ButtonKeys(button);
}

QPoint ButtonKeys::MenuPlace(QAbstractButton* button) {
    auto* keys =
        button ? button->findChild<ButtonKeys*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
    // The mark counts for the one press it was made for.
    const bool byMouse = !keys || keys->m_byMouse;
    if (keys)
        keys->m_byMouse = false;
    if (byMouse || !button)
        return QCursor::pos();
    return button->mapToGlobal(QPoint(0, button->height()));
}

bool ButtonKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_button)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_byMouse = true;
        break;
    case QEvent::KeyPress: {
        // Cleared before click() below, since a handler run by that call may ask MenuPlace at
        // once.
        m_byMouse = false;
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // Keypad Enter carries KeypadModifier, so that bit is dropped; Ctrl+Enter or Shift+Enter
        // still goes on to the button.
        const Qt::KeyboardModifiers held = key->modifiers() & ~Qt::KeypadModifier;
        if (enter && held == Qt::NoModifier) {
            // A held key presses once, not over and over.
            if (!key->isAutoRepeat() && m_button->isEnabled())
                m_button->click();
            key->accept();
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
