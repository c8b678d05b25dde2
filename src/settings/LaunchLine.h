#pragma once
#include "settings/CommandLine.h"

#include <optional>
#include <string>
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

// Answers --help and --version on stdout: the exit status, or nothing when
// the command line asks for a window. The program's terminal texts speak
// the language of the other command-line tools, not the window's.
std::optional<int> AnswerInformation(CommandLineAction action);
