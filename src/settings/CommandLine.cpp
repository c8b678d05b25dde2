#include "settings/CommandLine.h"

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

std::string ProgramFolder() {
    // The program file's own path keeps every byte.
    const std::string exe = GetExeFileName();
    const std::size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return std::string(".");
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}
