#pragma once
#include <cstdint>
#include <string>

// One file's results as a run gathered them, before the window shows them.
// Digests are upper-case hex, "None" or the empty text, as the passes gave.
struct FileResults {
    std::string path;
    std::string md;
    std::string sha;
    std::string crc;
    std::int64_t size = -1;
    std::string createTime;
    std::string modifyTime;
};
