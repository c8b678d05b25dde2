#pragma once
#include "settings/AppState.h"
#include "settings/LaunchLine.h"
#include "workflow/BatchRun.h"
#include "workflow/BatchSource.h"
#include "workflow/FileHeadStart.h"

#include <memory>
#include <optional>
#include <string>

// What the program starts before its window toolkit is loaded, handed over
// to the windows: loading the toolkit takes as long as reading thousands of
// small files, or tens of megabytes of one.
struct HeadStart {
    // Where the settings are kept.
    std::string iniPath;
    // Read at once when no word of the command line is for the toolkit;
    // otherwise once the toolkit has taken out its own.
    std::optional<LaunchLine> line;
    // Loaded for a head start: the file list window's settings.
    AppState settings;
    // Several files or a folder, or --check's list: the file list's walk and
    // workers, running.
    std::unique_ptr<BatchRun> listRun;
    // One existing file: its passes, running.
    std::unique_ptr<FileHeadStart> fileHeadStart;
    // --check: the list, looked at before the toolkit so that a list that
    // cannot be taken is said at once, with or without a display; its rows
    // come from listRun (BatchRun::OfCheckedList).
    std::optional<CheckedList> checkList;
};

// The windows' entry, in the module the program loads once its head start
// runs; it owns the head start from then on.
extern "C" {
using WindowMainFunction = int(int argc, char** argv, HeadStart* start);
}
inline constexpr char kWindowMainSymbol[] = "QuorbixWindowMain";
