// Entry of the program. It starts reading what the command line names at
// once, and only then loads the windows (a module with Qt): loading Qt takes
// as long as reading thousands of small files, or tens of megabytes of one,
// and the reading goes on while it loads.
#include "DisplayReach.h"
#include "engines/DigestAlgorithm.h"
#include "platform/mod_Main.h"
#include "settings/CommandLine.h"
#include "settings/LaunchLine.h"
#include "settings/mod_Config.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/FileHeadStart.h"
#include "workflow/HeadStart.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Qt takes out of the words only its own options and their values, and each
// of those begins with a word that begins with "-"; a --check in first place
// is the program's own.
bool NothingForQt(int endOfOptions, const char* const* argv) {
    const int first = endOfOptions > 1 && std::strcmp(argv[1], "--check") == 0 ? 2 : 1;
    for (int i = first; i < endOfOptions; ++i)
        if (argv[i][0] == '-')
            return false;
    return true;
}

// The user has chosen Qt's platform (QT_QPA_PLATFORM=offscreen, -platform
// vnc): whether it can run is Qt's to say.
bool PlatformChosen(int endOfOptions, const char* const* argv) {
    if (const char* platform = std::getenv("QT_QPA_PLATFORM"); platform && *platform)
        return true;
    for (int i = 1; i < endOfOptions; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            return true;
    return false;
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
    // NOLINTNEXTLINE(concurrency-mt-unsafe): first of all, before the program starts any thread
    std::setlocale(LC_ALL, "");
    // Before anything needs a display: --help works over ssh and in scripts.
    int firstPath = 1;
    if (std::optional<int> status =
            AnswerInformation(ReadOptions(argc, argv, firstPath), TableNames()))
        return *status;

    HeadStart start;
    start.iniPath = IniFilePath(ProgramFolder());
    const int endOfOptions = EndOfOptionsIndex(argc, argv);
    // A line that holds nothing for Qt is read before Qt loads, and the
    // files it names are read while it loads and the window is built.
    const bool readNow = NothingForQt(endOfOptions, argv);
    if (readNow) {
        start.line = ReadLaunchLine(argc, argv);
        // The list to check says what is wrong with it before any window
        // is tried, with or without a display.
        // Only a look: the list's entries are read on the run's walk.
        if (start.line->action == CommandLineAction::CheckList) {
            const std::string& list = start.line->commandLine;
            ChecksumListLook look;
            if (!list.empty())
                look = LookAtChecksumList(list, CurrentFolder());
            if (list.empty() || look.fault != CheckListFault::None) {
                const CheckListComplaint complaint =
                    ComplaintOfList(list, look.fault, look.error, look.limit);
                std::fputs(complaint.line.c_str(), stderr);
                return complaint.status;
            }
            start.checkList = std::move(look.list);
        }
    }
    // Qt ends the process when it finds no display; nothing is started
    // then, so nothing is left to stop.
    if (!PlatformChosen(endOfOptions, argv) && NoDisplayAtHand([](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        })) {
        std::fputs(kNoDisplayLine, stderr);
        return 1;
    }
    if (readNow) {
        const LaunchLine& line = *start.line;
        if (start.checkList) {
            LoadSettings(start.settings, start.iniPath);
            start.listRun = BatchRun::OfCheckedList(*start.checkList, start.settings);
            start.listRun->Start();
        } else if (!line.paths.empty()) {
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
