#include "gui/toolkit/DragFileFilter.h"

#include "platform/FileUrl.h"

#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>
#include <QWidget>
#include <QWindow>

#include <sys/stat.h>

namespace {
// An editable text box takes dropped text itself.
bool TakesText(const QWidget* control) {
    if (auto* line = qobject_cast<const QLineEdit*>(control))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return !rich->isReadOnly();
    return false;
}
} // namespace

DragFileFilter::DragFileFilter(QWidget* window, DropHandler onFileDropped,
                               FilesDropHandler onFilesDropped)
    : QObject(window), m_window(window), m_onFileDropped(std::move(onFileDropped)),
      m_onFilesDropped(std::move(onFilesDropped)) {}

std::optional<std::string> DragFileFilter::SingleLocalFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return std::nullopt;
    // The encoded URL decodes to the exact path bytes, also where they are
    // not valid in the locale's character set. The one rule of what is local
    // (Qt takes a file URL of any host for a local file).
    return LocalPathOfFileUrl(urls.front().toEncoded().toStdString());
}

std::vector<std::string> DragFileFilter::LocalFiles(const QMimeData* data) {
    std::vector<std::string> paths;
    if (!data || !data->hasUrls())
        return paths;
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls)
        if (std::optional<std::string> path = LocalPathOfFileUrl(url.toEncoded().toStdString()))
            paths.push_back(std::move(*path));
    return paths;
}

bool DragFileFilter::InTextBox(const QObject* watched) const {
    for (auto* w = qobject_cast<const QWidget*>(watched); w && w != m_window; w = w->parentWidget())
        if (TakesText(w))
            return true;
    return false;
}

void DragFileFilter::Attach() {
    m_window->setAcceptDrops(true);
    m_window->installEventFilter(this);
    const auto children = m_window->findChildren<QWidget*>();
    for (QWidget* control : children)
        if (!control->isWindow())
            control->installEventFilter(this);
}

void DragFileFilter::Detach() {
    m_window->removeEventFilter(this);
    const auto children = m_window->findChildren<QWidget*>();
    for (QWidget* control : children)
        control->removeEventFilter(this);
    m_moving = false;
}

bool DragFileFilter::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return HandleDrag(watched, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Only presses that reach the window itself: child controls take
        // their own.
        if (watched == m_window)
            return HandleMouse(static_cast<QMouseEvent*>(event));
        return false;
    default:
        return false;
    }
}

bool DragFileFilter::HandleDrag(QObject* watched, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    if (m_onFilesDropped) {
        std::vector<std::string> paths = LocalFiles(drop->mimeData());
        struct stat info {};
        if (paths.size() >= 2 || (paths.size() == 1 && stat(paths.front().c_str(), &info) == 0 &&
                                  S_ISDIR(info.st_mode))) {
            drop->acceptProposedAction();
            if (event->type() == QEvent::Drop)
                m_onFilesDropped(paths);
            return true;
        }
    }
    const std::optional<std::string> path = SingleLocalFile(drop->mimeData());
    if (!path) {
        // A text box takes dropped text itself; elsewhere nothing is dropped.
        if (InTextBox(watched))
            return false;
        drop->ignore();
        return true;
    }
    // One local file is hashed wherever it lands, a text box included,
    // rather than going in as the text of its URL.
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop && m_onFileDropped)
        m_onFileDropped(*path);
    return true;
}

bool DragFileFilter::IsBareClientArea(const QPoint& pos) const {
    const QWidget* hit = m_window->childAt(pos);
    // A label placed straight on the window draws no window of its own: a
    // press on it counts as a press on the window.
    return !hit || (qobject_cast<const QLabel*>(hit) && hit->parentWidget() == m_window);
}

bool DragFileFilter::HandleMouse(QMouseEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const bool leftAlone = event->button() == Qt::LeftButton &&
                               event->buttons() == Qt::LeftButton &&
                               !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
        if (!leftAlone || !IsBareClientArea(event->position().toPoint()))
            return false;
        QWindow* handle = m_window->windowHandle();
        if (handle && handle->startSystemMove())
            return true;
        m_moving = true;
        m_pressGlobal = event->globalPosition().toPoint();
        m_windowStart = m_window->pos();
        return true;
    }
    case QEvent::MouseMove:
        if (!m_moving)
            return false;
        if (!(event->buttons() & Qt::LeftButton)) {
            m_moving = false;
            return false;
        }
        m_window->move(m_windowStart + (event->globalPosition().toPoint() - m_pressGlobal));
        return true;
    case QEvent::MouseButtonRelease:
        if (!m_moving || event->button() != Qt::LeftButton)
            return false;
        m_moving = false;
        return true;
    default:
        return false;
    }
}
