#pragma once
#include <string>
#include <vector>

// What the first word of the command line asks for. The program takes the
// whole command line as one file path; only these words, and only in first
// place, are options: "-h" and "--help", "--version", "--check" (the next
// word is a checksum list whose files are checked), and "--", which ends the
// options so that a file may be named "--help".
enum class CommandLineAction { OpenWindow, ShowHelp, ShowVersion, CheckList };

// Reads the options; firstPath is set to the index of the path's first word.
CommandLineAction ReadOptions(int argc, const char* const* argv, int& firstPath);

// The index of the first "--" among the arguments, argc when there is none.
int EndOfOptionsIndex(int argc, const char* const* argv);

// The shell has already split the command line into arguments; from `first`
// on they are joined again with one blank.
std::string JoinArguments(int argc, const char* const* argv, int first = 1);

// The text without leading and trailing spaces (only ' ': a tab is part of
// a name, unlike the blanks AsciiText.h trims between a line's fields).
std::string TrimSpaces(const std::string& text);

// Every double quote is removed, and a name with no "/" at all is taken from
// the program folder.
void NormalizeCmdPath(std::string& strCmdFile, const std::string& programFolder);

// The file the command line names, as the start-up takes it. Linux allows
// names with double quotes and with blanks at either end: when the text names
// an existing regular file exactly as given, it is taken as given. Otherwise
// the blanks are trimmed and the double quotes removed. A bare name (no "/")
// is looked up in the current folder first; when no file of that name stands
// there, it is taken from the program folder.
std::string CommandLineFile(const std::string& commandLine, const std::string& currentFolder,
                            const std::string& programFolder);

// What the file list window opens on instead of the one file: nothing when
// `cmdFile` (the command line's file, as CommandLineFile resolved it) names a
// regular file, as the one-path line always has. Otherwise the joined line
// when it names a folder, or the words from `first` on when there are two or
// more and each names something that exists.
std::vector<std::string> CommandLineFileList(int argc, const char* const* argv, int first,
                                             const std::string& commandLine,
                                             const std::string& cmdFile);

// The line for the terminal when the command line names something that is no
// file ("quorbix: cannot open 'x': No such file or directory"), naming it as
// typed; empty when the path is empty or names a regular file.
std::string CommandLineComplaint(const std::string& commandLine, const std::string& path);

// The folder of the running program file, as path bytes, without a trailing "/".
std::string ProgramFolder();

// The current folder, as the shell shows it ($PWD when that is this folder,
// links kept), else as the kernel gives it; "." when neither can be had.
std::string CurrentFolder();
