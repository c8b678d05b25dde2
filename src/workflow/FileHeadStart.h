#pragma once
#include "engines/FilePassRunner.h"
#include "settings/AppState.h"

#include <memory>
#include <string>

// The passes over the file named on the command line, started before the
// window that shows them exists: starting Qt and building the window take as
// long as hashing tens of megabytes, and a file opened from a file manager's
// menu is most often small. The window's run of that file takes them over
// when it plans the very same passes (no list beside the file chose other
// algorithms), and they are dropped otherwise.
class FileHeadStart {
public:
    // Starts the passes of every row with the algorithms of `state` (the
    // settings the window loads as well).
    FileHeadStart(const std::string& path, const AppState& state);
    // Passes not taken over are cancelled.
    ~FileHeadStart();
    FileHeadStart(const FileHeadStart&) = delete;
    FileHeadStart& operator=(const FileHeadStart&) = delete;

    // The running passes, when `plan` is what they compute; null otherwise,
    // and on every later call.
    std::unique_ptr<FilePassRunner> Take(const FilePassPlan& plan);

    // The passes a run of `path` starts with, before any list or pasted
    // digest chose another algorithm for a row.
    static FilePassPlan UserPlan(const std::string& path, const AppState& state);

private:
    FilePassPlan m_plan;
    std::unique_ptr<FilePassRunner> m_runner;
};
