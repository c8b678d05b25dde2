#pragma once
#include <string>
#include <string_view>

// What a detached signature is checked over: bytes the caller read (a
// list), or a file by its path (an image, read by the check itself).
struct SignedData {
    std::string_view bytes;
    std::string filePath; // when set, the file's bytes are checked, not `bytes`
};

// Signify and legacy minisign sign the whole message at once: a file over
// this is refused as too large rather than read into memory.
inline constexpr std::size_t kWholeMessageLimit = std::size_t{256} << 20;
