#pragma once
#include "workflow/HeadStart.h"

#include <QString>
#include <QtGlobal>

#include <mutex>
#include <string>
#include <vector>

// Watches Qt while its application object is made. Qt ends the process
// (qFatal, an abort) when no platform can start: a display that takes the
// connection and refuses the client, a platform the user named that cannot
// run here. The program then says its one line for no display instead, once
// the head start's readers have stopped, and exits with status 1. Qt's other
// messages meanwhile are held back, and said once the watch ends: a start
// that fails says that one line alone.
class ToolkitStartWatch {
public:
    explicit ToolkitStartWatch(HeadStart& start);
    ~ToolkitStartWatch();
    ToolkitStartWatch(const ToolkitStartWatch&) = delete;
    ToolkitStartWatch& operator=(const ToolkitStartWatch&) = delete;

private:
    struct Held {
        QtMsgType type;
        std::string file, function, category;
        int line;
        QString message;
    };
    static void Take(QtMsgType type, const QMessageLogContext& context, const QString& message);

    HeadStart& m_start;
    QtMessageHandler m_previous = nullptr;
    std::mutex m_mutex;
    std::vector<Held> m_held;
};
