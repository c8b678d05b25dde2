#include "ToolkitStartWatch.h"

#include "settings/LaunchLine.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The one watch under way; Qt's handlers are plain functions.
ToolkitStartWatch* g_watch = nullptr;

} // namespace

ToolkitStartWatch::ToolkitStartWatch(HeadStart& start) : m_start(start) {
    g_watch = this;
    m_previous = qInstallMessageHandler(&ToolkitStartWatch::Take);
}

ToolkitStartWatch::~ToolkitStartWatch() {
    qInstallMessageHandler(m_previous);
    g_watch = nullptr;
    for (const Held& held : m_held) {
        const QMessageLogContext context(held.file.empty() ? nullptr : held.file.c_str(), held.line,
                                         held.function.empty() ? nullptr : held.function.c_str(),
                                         held.category.empty() ? nullptr : held.category.c_str());
        qt_message_output(held.type, context, held.message);
    }
}

void ToolkitStartWatch::Take(QtMsgType type, const QMessageLogContext& context,
                             const QString& message) {
    ToolkitStartWatch& watch = *g_watch;
    if (type == QtFatalMsg) {
        // No window: the readers begun for it stop (their threads joined)
        // before the process ends. Nothing of Qt's half-made start is
        // unwound, so the process ends at once.
        watch.m_start.listRun.reset();
        watch.m_start.fileHeadStart.reset();
        std::fputs(kNoDisplayLine, stderr);
        std::fflush(stderr);
        std::_Exit(1);
    }
    const std::lock_guard lock(watch.m_mutex);
    watch.m_held.push_back({type, context.file ? context.file : "",
                            context.function ? context.function : "",
                            context.category ? context.category : "", context.line, message});
}
