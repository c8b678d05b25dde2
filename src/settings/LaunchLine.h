#pragma once
#include "platform/UiLanguage.h"
#include "settings/CommandLine.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What the command line asks of the program.
struct LaunchLine {
    CommandLineAction action = CommandLineAction::OpenWindow;
    // The words joined: the one file's name, or the checksum list's.
    std::string commandLine;
    // The file the main window opens on.
    std::string cmdFile;
    // Several files or a folder: a file list window instead.
    std::vector<std::string> paths;
};

// Reads the words of a command line (argv[0] first).
LaunchLine ReadLaunchLine(int wordCount, const char* const* words);

// The help text in `language`, naming `algorithms` (every algorithm of the
// table, in its order). The terminal texts are said before the window
// toolkit, and with it its translations, is loaded: they live here.
std::string HelpText(UiLanguage language, std::span<const std::string_view> algorithms);

// Answers --help (in the user's language, naming `algorithms`) and
// --version on stdout: the exit status, or nothing when the command line
// asks for a window.
std::optional<int> AnswerInformation(CommandLineAction action,
                                     std::span<const std::string_view> algorithms);

// The one line said, with exit status 1, when no window can be opened: no
// display is named, or the one named cannot be reached.
extern const char kNoDisplayLine[];

// Why a list named to check cannot be taken.
enum class CheckListFault {
    None,
    Unreadable,      // it cannot be opened or read (an errno says why)
    Folder,          // a folder
    NotRegular,      // a FIFO, socket or device: never read
    TooLarge,        // larger than a checked list may be (a limit in bytes)
    NoChecksumLines, // read, and no line of it is a checksum line
};

// What --check says of a list it cannot take, and its exit status: none
// named (2), or `listPath` has `fault` (1); `error` is the errno of an
// unreadable list, `limit` the bytes a list may hold.
struct CheckListComplaint {
    std::string line;
    int status = 0;
};
CheckListComplaint ComplaintOfList(const std::string& listPath, CheckListFault fault, int error,
                                   std::uint64_t limit);
