#pragma once
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;

// Watches a window and its child controls: one local file dropped anywhere,
// an editable text box included, is handed on as the path bytes the file
// system uses (the handler must return at once); any other drop on a text box
// is the text box's own. With a handler for several files, two or more local
// files, or one folder, go to it instead. A press of the left button alone on the window's
// bare client area moves the window.
class DragFileFilter : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const std::string& path)>;
    using FilesDropHandler = std::function<void(const std::vector<std::string>& paths)>;

    DragFileFilter(QWidget* window, DropHandler onFileDropped,
                   FilesDropHandler onFilesDropped = {});

    // The one local file a drop carries, as path bytes; nothing when it
    // carries no URL, several, or one that is not a local file.
    static std::optional<std::string> SingleLocalFile(const QMimeData* data);
    // Every local file a drop carries, as path bytes, in the drop's order.
    static std::vector<std::string> LocalFiles(const QMimeData* data);

    void Attach();
    void Detach();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The control is an editable text box or part of one (its viewport).
    bool InTextBox(const QObject* watched) const;
    bool HandleDrag(QObject* watched, QEvent* event);
    bool HandleMouse(QMouseEvent* event);
    bool IsBareClientArea(const QPoint& pos) const;

    QWidget* m_window;
    DropHandler m_onFileDropped;
    FilesDropHandler m_onFilesDropped;
    // Manual move where the window system cannot move the window itself.
    bool m_moving = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
