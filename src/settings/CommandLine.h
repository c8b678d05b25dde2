#pragma once
#include <string>

// The program takes its whole command line as one file path. The shell has
// already split it into arguments; they are joined again with one blank.
std::string JoinArguments(int argc, const char* const* argv);

// The text without leading and trailing blanks.
std::string TrimBlanks(const std::string& text);

// Every double quote is removed, and a name with no "/" at all is taken from
// the program folder.
void NormalizeCmdPath(std::string& strCmdFile, const std::string& programFolder);

// The file the command line names, as the start-up takes it. Linux allows
// names with double quotes and with blanks at either end: when the text names
// an existing regular file exactly as given (a bare name still in the program
// folder), it is taken as given. Otherwise the blanks are trimmed and
// NormalizeCmdPath applies.
std::string CommandLineFile(const std::string& commandLine, const std::string& programFolder);

// The folder of the running program file, as path bytes, without a trailing "/".
std::string ProgramFolder();
