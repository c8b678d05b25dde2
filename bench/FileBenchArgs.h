#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

// The file benchmarks' command line: FILE [--md N] [--sha N].
struct FileBenchArgs {
    std::string path;
    std::int32_t md = 0;
    std::int32_t sha = 0;
};

// Nothing (after printing the usage of `program`) when the line is not one.
inline std::optional<FileBenchArgs> ParseFileBenchArgs(int argc, char** argv, const char* program) {
    FileBenchArgs args;
    for (int i = 1; i < argc; ++i) {
        if ((std::strcmp(argv[i], "--md") == 0 || std::strcmp(argv[i], "--sha") == 0) &&
            i + 1 < argc) {
            (argv[i][2] == 'm' ? args.md : args.sha) =
                static_cast<std::int32_t>(std::atoi(argv[i + 1]));
            ++i;
        } else if (args.path.empty() && argv[i][0] != '-') {
            args.path = argv[i];
        } else {
            args.path.clear();
            break;
        }
    }
    if (args.path.empty()) {
        std::fprintf(stderr, "usage: %s FILE [--md N] [--sha N]\n", program);
        return std::nullopt;
    }
    return args;
}
