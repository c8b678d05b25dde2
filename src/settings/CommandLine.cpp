#include "settings/CommandLine.h"

#include "platform/mod_Main.h"
#include "settings/mod_Reg.h"

#include <algorithm>

std::string JoinArguments(int argc, const char* const* argv) {
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            joined += ' ';
        joined += argv[i];
    }
    return joined;
}

std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

void NormalizeCmdPath(std::string& strCmdFile, const std::string& programFolder) {
    std::erase(strCmdFile, '"');
    if (!strCmdFile.empty() && strCmdFile.find('/') == std::string::npos)
        strCmdFile = programFolder + "/" + strCmdFile;
}

std::string CommandLineFile(const std::string& commandLine, const std::string& programFolder) {
    // The clean-up would turn such a name into another one; a name that
    // stands as given is never cleaned.
    std::string asGiven = commandLine;
    if (!asGiven.empty() && asGiven.find('/') == std::string::npos)
        asGiven = programFolder + "/" + asGiven;
    if (FileExists(asGiven))
        return asGiven;
    std::string cleaned = TrimBlanks(commandLine);
    NormalizeCmdPath(cleaned, programFolder);
    return cleaned;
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
