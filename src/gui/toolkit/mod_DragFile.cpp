/*
 * Finds a window's DragFileFilter again by searching its direct children, so no separate table of
 * hooked windows is kept.
 */
#include "gui/toolkit/mod_DragFile.h"

#include "gui/toolkit/DragFileFilter.h"

#include <QWidget>

namespace {
DragFileFilter* FilterOf(QWidget* window) {
    return window ? window->findChild<DragFileFilter*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}
} // namespace

void HookWindow(QWidget* window, std::function<void(const std::string& path)> onFileDropped,
                std::function<void(const std::vector<std::string>& paths)> onFilesDropped) {
    if (!window)
        return;
    // Hooking again replaces the earlier filter, callbacks included, instead of adding a second.
    UnhookWindow(window);
    auto* filter = new DragFileFilter(window, std::move(onFileDropped), std::move(onFilesDropped));
    filter->Attach();
}

void UnhookWindow(QWidget* window) {
    if (DragFileFilter* filter = FilterOf(window)) {
        filter->Detach();
        // Deletion also removes it from the window's children, so a repeated call finds nothing.
        delete filter;
    }
}
