#pragma once
#include <QClipboard>
#include <QLineEdit>
#include <QString>
#include <QStringView>

class QMimeData;

// A one-line text box that takes only the first line of what is pasted or
// dropped into it, without its line break, as one-line boxes commonly do: a
// value copied with a trailing newline (a terminal's copy of a line) comes in
// as the value alone. Qt's line edit would keep the break as an invisible
// character. Every way in goes through it: the paste keys, the context
// menu's paste, the X11 selection's middle-click paste, dropped text and an
// input method's commit. Blanks are kept as they are.
class OneLineBox : public QLineEdit {
    Q_OBJECT
public:
    explicit OneLineBox(QWidget* parent = nullptr);

    // The text up to its first line break (CR, LF, or a Unicode line or
    // paragraph separator); the whole text when it has none.
    static QString FirstLine(QStringView text);

    // Pastes the first line of the clipboard (or of the X11 selection) at
    // the cursor, over the selected text, as Qt's paste would.
    void PasteLine(QClipboard::Mode mode = QClipboard::Clipboard);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
};
