#pragma once
#include "platform/UiLanguage.h"
#include "settings/CommandLine.h"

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

// What --check says of a list it cannot take, and its exit status: none
// named (2), or `listPath` cannot be read (`error`, an errno) or holds no
// checksum line (`error` 0), both 1.
struct CheckListComplaint {
    std::string line;
    int status = 0;
};
CheckListComplaint ComplaintOfList(const std::string& listPath, int error);
