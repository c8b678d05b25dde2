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

// The name a line gives the file: relative to `listFolder` (the folder the
// list is saved in) when the file lies in it, else the absolute path.
std::string ChecksumListName(const std::string& path, const std::string& listFolder);

// Whether a line can name the file so that the list's readers read it back.
// A backslash, line feed or carriage return is escaped as coreutils escapes
// it; for the other control bytes (0x01-0x1F but tab, and 0x7F) coreutils
// has no escape, and our own reader takes a line holding one for a broken
// line: such a name cannot be written.
bool ChecksumListNameWritable(std::string_view name);

// The list's text: one line per file, hex in lower case, named as
// ChecksumListName says; a line whose name is not writable is left out. An
// escaped name starts its line with '\'. `algorithm` is the BSD tag
// ("SHA256", "MD5").
std::string ChecksumListText(const std::vector<ChecksumListLine>& lines, std::string_view algorithm,
                             ChecksumListStyle style, const std::string& listFolder);

// Writes the text to `path` atomically: a reader sees the old list or the
// new one. A link at `path` is written through. A list written over keeps
// its mode and, when we run as root, its owner; a new one made by root in a
// user's folder is the user's. Temporaries a killed save left in the folder
// over an hour ago go. False when it could not be written (`error` then
// holds errno).
bool SaveChecksumList(const std::string& path, const std::string& text, int& error);
