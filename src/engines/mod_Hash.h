#pragma once
#include <cstdint>
#include <string>

class IProgressDisplay;

// What a file pass needs besides the file: where to show progress, the case
// setting, and the MD row's label for the "计算MD5" caption.
struct FileHashOptions {
    IProgressDisplay& progress;
    bool bLowerHash = false;
    std::string mdRowCaption = "MD5";
};

// MD or SHA digest of a file as hex text; lower case when bLowerHash is set;
// "None" (bar cleared) when the file cannot be opened or read.
std::string GetHash_File(const std::string& path, bool bMD, std::int32_t index,
                         const FileHashOptions& options);

// MD or SHA digest of a text, always upper case. bUnicode hashes the UTF-16LE
// code units, otherwise the text in the active ANSI code page.
std::string GetHash_String(const std::u16string& text, bool bMD, std::int32_t index, bool bUnicode);

// Digest of raw bytes, upper-case hex (no progress, no case setting).
std::string HashBytes(bool bMD, std::int32_t index, const void* data, std::size_t length);
