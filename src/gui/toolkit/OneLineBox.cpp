#include "gui/toolkit/OneLineBox.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>

namespace {
bool IsLineBreak(QChar unit) {
    return unit == QLatin1Char('\n') || unit == QLatin1Char('\r') || unit == QChar::LineSeparator ||
           unit == QChar::ParagraphSeparator;
}

bool HasLineBreak(QStringView text) {
    return std::any_of(text.begin(), text.end(), IsLineBreak);
}

// Newer Qt names the menu's paste action; Qt 6.4 does not, and there it is
// known by its caption as the menu's own translation gives it (the shortcut
// follows a tab).
bool IsPasteAction(const QAction* action) {
    if (action->objectName() == QLatin1String("edit-paste"))
        return true;
    static const char kContext[] = "QLineEdit";
    static const char kCaption[] = "&Paste";
    const QString caption = action->text().section(QLatin1Char('\t'), 0, 0);
    return !caption.isEmpty() && caption == QCoreApplication::translate(kContext, kCaption);
}
} // namespace

OneLineBox::OneLineBox(QWidget* parent) : QLineEdit(parent) {}

QString OneLineBox::FirstLine(QStringView text) {
    const auto end = std::find_if(text.begin(), text.end(), IsLineBreak);
    return text.first(end - text.begin()).toString();
}

void OneLineBox::PasteLine(QClipboard::Mode mode) {
    if (isReadOnly())
        return;
    const QString clip = QGuiApplication::clipboard()->text(mode);
    // As Qt's paste: an empty clipboard still replaces a selection.
    if (clip.isEmpty() && !hasSelectedText())
        return;
    // insert() replaces the selection and makes the paste one undo step.
    insert(FirstLine(clip));
}

void OneLineBox::keyPressEvent(QKeyEvent* event) {
    if (!isReadOnly() && event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the selection where there is one (X11).
        const bool selection = event->key() == Qt::Key_Insert &&
                               event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                               QGuiApplication::clipboard()->supportsSelection();
        PasteLine(selection ? QClipboard::Selection : QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void OneLineBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::MiddleButton && !isReadOnly() &&
        QGuiApplication::clipboard()->supportsSelection()) {
        // The press already put the cursor under the pointer.
        deselect();
        PasteLine(QClipboard::Selection);
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void OneLineBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    if (!menu)
        return;
    // The menu's paste is this box's paste.
    for (QAction* action : menu->actions()) {
        if (IsPasteAction(action)) {
            action->disconnect(this);
            connect(action, &QAction::triggered, this, [this] { PasteLine(); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OneLineBox::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (!data || !data->hasText() || !HasLineBreak(data->text())) {
        QLineEdit::dropEvent(event);
        return;
    }
    // The same drop with the first line as its text; Qt translates drops to
    // a widget the same way.
    QMimeData line;
    line.setText(FirstLine(data->text()));
    QDropEvent firstLine(event->position(), event->possibleActions(), &line, event->buttons(),
                         event->modifiers(), event->type());
    QLineEdit::dropEvent(&firstLine);
    event->setDropAction(firstLine.dropAction());
    event->setAccepted(firstLine.isAccepted());
}

void OneLineBox::inputMethodEvent(QInputMethodEvent* event) {
    // An input method may commit clipboard text (a clipboard panel).
    if (!HasLineBreak(event->commitString())) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent firstLine(event->preeditString(), event->attributes());
    firstLine.setCommitString(FirstLine(event->commitString()), event->replacementStart(),
                              event->replacementLength());
    QLineEdit::inputMethodEvent(&firstLine);
    event->setAccepted(firstLine.isAccepted());
}
