#pragma once
#include <QObject>
#include <QPoint>

#include <functional>
#include <optional>
#include <string>

class QDropEvent;
class QMimeData;
class QMouseEvent;
class QWidget;

// Watches a window and its child controls: one local file dropped anywhere
// (except on a text box that takes the text itself) is handed on as the path
// bytes the file system uses; a press of the left button alone on the
// window's bare client area moves the window.
class DragFileFilter : public QObject {
    Q_OBJECT
public:
    using DropHandler = std::function<void(const std::string& path)>;

    DragFileFilter(QWidget* window, DropHandler onFileDropped);

    // The one local file a drop carries, as path bytes; nothing when it
    // carries no URL, several, or one that is not a local file.
    static std::optional<std::string> SingleLocalFile(const QMimeData* data);

    void Attach();
    void Detach();
    // True while a dropped file is being handed on (the handler may run long).
    bool IsHandlingDrop() const { return m_handlingDrop; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool WatchesForDrops(QWidget* control) const;
    bool HandleDrag(QEvent* event);
    bool HandleMouse(QMouseEvent* event);
    bool IsBareClientArea(const QPoint& pos) const;

    QWidget* m_window;
    DropHandler m_onFileDropped;
    bool m_handlingDrop = false;
    // Manual move where the window system cannot move the window itself.
    bool m_moving = false;
    QPoint m_pressGlobal;
    QPoint m_windowStart;
};
