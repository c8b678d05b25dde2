#pragma once
#include <string>
#include <string_view>
#include <vector>

// Checksum lists as the common tools write them, for files a list window
// read.
enum class ChecksumListStyle {
    Gnu, // "hex  name", as sha256sum writes
    Bsd, // "SHA256 (name) = hex", as sha256sum --tag writes
};

struct ChecksumListLine {
    std::string path; // absolute, the file's bytes as the OS takes them
    std::string hex;  // the digest, any case
};

// The list's text: one line per file, hex in lower case, each name relative
// to `listFolder` (the folder the list is saved in) when the file lies in
// it, else the absolute path. A name holding a backslash, line feed or
// carriage return is escaped as coreutils escapes it, the line then starting
// with '\'. `algorithm` is the BSD tag ("SHA256", "MD5").
std::string ChecksumListText(const std::vector<ChecksumListLine>& lines, std::string_view algorithm,
                             ChecksumListStyle style, const std::string& listFolder);

// Writes the text to `path` atomically: a reader sees the old list or the
// new one. False when it could not be written (`error` then holds errno).
bool SaveChecksumList(const std::string& path, const std::string& text, int& error);
