#pragma once
#include <QObject>
#include <QPoint>

class QAbstractButton;

// A push button's keys as the design's platform took them: Enter (main or
// keypad) presses the focused button, as Space does, without making it the
// form's default button, so Enter in a text box still presses nothing.
// It also notes whether the button's latest press came from the mouse: a
// menu the button opens pops up at the pointer after a click, and under the
// button after a key or an assistive tool's press.
class ButtonKeys : public QObject {
    Q_OBJECT
public:
    // Gives the button these keys; the button owns what it is given.
    static void Install(QAbstractButton* button);

    // Where a menu opened by the button's press now going on pops up, in
    // global coordinates: the pointer for a mouse click, else the button's
    // bottom left corner.
    static QPoint MenuPlace(QAbstractButton* button);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ButtonKeys(QAbstractButton* button);

    QAbstractButton* m_button;
    bool m_byMouse = false;
};
