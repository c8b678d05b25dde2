// The command-line join and path normalization on any argument bytes.
#include "settings/CommandLine.h"

#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    const std::string folder = "/opt/" + input.ConsumeRandomLengthString(16);

    // Arguments as the kernel hands them over: C strings, so no NUL inside.
    std::vector<std::string> arguments{"quorbix"};
    std::size_t bytes = 0;
    while (input.remaining_bytes() > 0 && arguments.size() < 64) {
        std::string argument = input.ConsumeRandomLengthString(64);
        argument.resize(argument.find('\0') == std::string::npos ? argument.size()
                                                                 : argument.find('\0'));
        bytes += argument.size();
        arguments.push_back(argument);
    }
    std::vector<const char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    argv.push_back(nullptr);
    const int argc = static_cast<int>(arguments.size());

    // One blank between arguments, nothing else added or lost.
    std::string joined = JoinArguments(argc, argv.data());
    const std::size_t blanks = argc > 1 ? static_cast<std::size_t>(argc - 2) : 0;
    if (joined.size() != bytes + blanks)
        std::abort();
    std::size_t at = 0;
    for (int i = 1; i < argc; ++i) {
        if (joined.compare(at, arguments[i].size(), arguments[i]) != 0)
            std::abort();
        at += arguments[i].size();
        if (i + 1 < argc && joined[at++] != ' ')
            std::abort();
    }

    // Trimmed: no blank at either end, and a piece of the text.
    const std::string trimmed = TrimSpaces(joined);
    if (!trimmed.empty() && (trimmed.front() == ' ' || trimmed.back() == ' ' ||
                             joined.find(trimmed) == std::string::npos))
        std::abort();
    if (trimmed.empty() && joined.find_first_not_of(' ') != std::string::npos)
        std::abort();

    // No quote survives; whatever is left names a path with a folder in it,
    // the program's own folder for a bare name.
    std::string unquoted;
    for (char c : trimmed)
        if (c != '"')
            unquoted += c;
    std::string path = trimmed;
    NormalizeCmdPath(path, folder);
    // The program's folder is taken as it is, quotes and all.
    if (folder.find('"') == std::string::npos && path.find('"') != std::string::npos)
        std::abort();
    if (unquoted.empty() != path.empty())
        std::abort();
    if (!path.empty() && path.find('/') == std::string::npos)
        std::abort();
    const bool bare = unquoted.find('/') == std::string::npos;
    if (!path.empty() && path != (bare ? folder + "/" + unquoted : unquoted))
        std::abort();
    return 0;
}
