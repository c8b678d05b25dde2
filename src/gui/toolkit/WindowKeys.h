#pragma once
#include <QObject>

class QWidget;

// Keys every window answers the same way, wherever its focus is: Ctrl+W and
// Ctrl+Q close it, as its close box does (the named keys: Ctrl+F4, which
// QKeySequence::Close also is on X11, stays the main window's to swallow), and Ctrl+Tab and
// Ctrl+Shift+Tab move the focus along its tab order as Tab and Shift+Tab do, also out of a control
// that takes Tab for itself (a table).
class WindowKeys : public QObject {
    Q_OBJECT
public:
    // Gives the window these keys; the window owns what it is given.
    static void Install(QWidget* window);

    // Moves the focus as Tab (forward) or Shift+Tab does, from the window's
    // focused control; false when no other control can take it.
    static bool MoveFocus(QWidget* window, bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WindowKeys(QWidget* window);

    QWidget* m_window;
};
