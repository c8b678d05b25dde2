#include "settings/CommandLine.h"

#include "platform/ErrorText.h"
#include "platform/mod_Main.h"
#include "settings/mod_Reg.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
    return (folder == "/" ? std::string() : folder) + "/" + name;
}

bool IsBareName(const std::string& text) {
    return !text.empty() && text.find('/') == std::string::npos;
}

// The text with its blanks trimmed and its double quotes removed: what the
// user meant, when the line as given names no file.
std::string Cleaned(const std::string& commandLine) {
    std::string cleaned = TrimSpaces(commandLine);
    std::erase(cleaned, '"');
    return cleaned;
}

// $PWD as the shell keeps it: absolute, without "." or ".." steps, and
// still naming the folder we are in.
bool IsShellFolderOf(const char* pwd, const struct stat& here) {
    if (!pwd || pwd[0] != '/')
        return false;
    const std::string text = std::string(pwd) + "/";
    if (text.find("/./") != std::string::npos || text.find("/../") != std::string::npos)
        return false;
    struct stat shown {};
    return ::stat(pwd, &shown) == 0 && shown.st_dev == here.st_dev && shown.st_ino == here.st_ino;
}

} // namespace

CommandLineAction ReadOptions(int argc, const char* const* argv, int& firstPath) {
    firstPath = 1;
    if (argc < 2)
        return CommandLineAction::OpenWindow;
    const std::string first = argv[1];
    if (first == "-h" || first == "--help")
        return CommandLineAction::ShowHelp;
    if (first == "--version")
        return CommandLineAction::ShowVersion;
    if (first == "--check") {
        firstPath = 2;
        return CommandLineAction::CheckList;
    }
    if (first == "--")
        firstPath = 2;
    return CommandLineAction::OpenWindow;
}

int EndOfOptionsIndex(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--") == 0)
            return i;
    return argc;
}

std::string JoinArguments(int argc, const char* const* argv, int first) {
    std::string joined;
    const int start = std::max(first, 1);
    for (int i = start; i < argc; ++i) {
        if (i > start)
            joined += ' ';
        joined += argv[i];
    }
    return joined;
}

std::string TrimSpaces(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void NormalizeCmdPath(std::string& strCmdFile, const std::string& programFolder) {
    std::erase(strCmdFile, '"');
    if (IsBareName(strCmdFile))
        strCmdFile = InFolder(programFolder, strCmdFile);
}

std::string CommandLineFile(const std::string& commandLine, const std::string& currentFolder,
                            const std::string& programFolder) {
    // The clean-up would turn such a name into another one; a name that
    // stands as given is never cleaned.
    if (IsBareName(commandLine)) {
        for (const std::string& folder : {currentFolder, programFolder})
            if (FileExists(InFolder(folder, commandLine)))
                return InFolder(folder, commandLine);
    } else if (FileExists(commandLine)) {
        return commandLine;
    }
    const std::string cleaned = Cleaned(commandLine);
    // A name typed in the folder that holds it is that file; else the
    // program folder, as designed.
    if (IsBareName(cleaned) && FileExists(InFolder(currentFolder, cleaned)))
        return InFolder(currentFolder, cleaned);
    std::string path = TrimSpaces(commandLine);
    NormalizeCmdPath(path, programFolder);
    return path;
}

std::string CommandLineComplaint(const std::string& commandLine, const std::string& path) {
    if (path.empty() || FileExists(path))
        return std::string();
    struct stat st {};
    std::string why;
    if (::stat(path.c_str(), &st) != 0)
        why = ErrorText(errno);
    else if (S_ISDIR(st.st_mode))
        why = ErrorText(EISDIR);
    else
        why = "Not a regular file";
    // The name as the user meant it: for a bare name, the program folder it
    // was last looked for in is no news.
    return "quorbix: cannot open '" + Cleaned(commandLine) + "': " + why;
}

std::string ProgramFolder() {
    // The program file's own path keeps every byte. Its folder is the same
    // after the file was removed or replaced while the program runs.
    const std::string exe = ReadLinkTarget("/proc/self/exe");
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

std::string CurrentFolder() {
    struct stat here {};
    if (::stat(".", &here) != 0)
        return std::string(".");
    if (const char* pwd = std::getenv("PWD"); IsShellFolderOf(pwd, here))
        return pwd;
    std::vector<char> buffer(4096);
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
        if (errno != ERANGE)
            return std::string(".");
        buffer.resize(buffer.size() * 2);
    }
    return buffer.data();
}

std::vector<std::string> CommandLineFileList(int argc, const char* const* argv, int first,
                                             const std::string& commandLine,
                                             const std::string& cmdFile) {
    struct stat info {};
    if (!cmdFile.empty() && stat(cmdFile.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return {};
    if (!commandLine.empty() && stat(commandLine.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return {commandLine};
    std::vector<std::string> paths;
    for (int i = std::max(first, 1); i < argc; ++i) {
        if (stat(argv[i], &info) != 0)
            return {};
        paths.emplace_back(argv[i]);
    }
    if (paths.size() < 2)
        return {};
    return paths;
}
