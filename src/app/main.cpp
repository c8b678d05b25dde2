// Entry of the program. It starts reading what the command line names at
// once, and only then loads the windows (a module with Qt): loading Qt takes
// as long as reading thousands of small files, or tens of megabytes of one,
// and the reading goes on while it loads.
#include "platform/mod_Main.h"
#include "settings/CommandLine.h"
#include "settings/LaunchLine.h"
#include "settings/mod_Config.h"
#include "workflow/BatchRun.h"
#include "workflow/FileHeadStart.h"
#include "workflow/HeadStart.h"

#include <clocale>
#include <cstdio>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>

namespace {

// Qt takes out of the words only its own options and their values, and each
// of those begins with a word that begins with "-".
bool NothingForQt(int endOfOptions, const char* const* argv) {
    for (int i = 1; i < endOfOptions; ++i)
        if (argv[i][0] == '-')
            return false;
    return true;
}

// The windows' module: beside the program in its build folder, in the
// program's private library folder once installed. Only these two places,
// both relative to the program itself, are looked at.
WindowMainFunction* LoadWindows() {
    const std::string folder = ProgramFolder();
    const char* error = "no place to look";
    for (const char* place : {"/" QUORBIX_WINDOW_MODULE, "/" QUORBIX_INSTALLED_WINDOW_MODULE}) {
        const std::string path = folder + place;
        if (!FileExists(path))
            continue;
        if (void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (void* entry = dlsym(module, kWindowMainSymbol))
                return reinterpret_cast<WindowMainFunction*>(entry);
        }
        error = dlerror();
    }
    std::fprintf(stderr, "quorbix: cannot load the windows (%s): %s\n", QUORBIX_WINDOW_MODULE,
                 error ? error : "unknown error");
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::setlocale(LC_ALL, "");
    // Before anything needs a display: --help works over ssh and in scripts.
    int firstPath = 1;
    if (std::optional<int> status = AnswerInformation(ReadOptions(argc, argv, firstPath)))
        return *status;

    HeadStart start;
    start.iniPath = IniFilePath(ProgramFolder());
    // A line that holds nothing for Qt is read before Qt loads, and the
    // files it names are read while it loads and the window is built.
    if (NothingForQt(EndOfOptionsIndex(argc, argv), argv)) {
        start.line = ReadLaunchLine(argc, argv);
        const LaunchLine& line = *start.line;
        if (!line.paths.empty()) {
            LoadSettings(start.settings, start.iniPath);
            start.listRun = BatchRun::OfFiles(line.paths, start.settings);
            start.listRun->Start();
        } else if (line.action == CommandLineAction::OpenWindow && FileExists(line.cmdFile)) {
            LoadSettings(start.settings, start.iniPath);
            start.fileHeadStart = std::make_unique<FileHeadStart>(line.cmdFile, start.settings);
        }
    }

    WindowMainFunction* windows = LoadWindows();
    if (!windows)
        return 1;
    return windows(argc, argv, &start);
}
