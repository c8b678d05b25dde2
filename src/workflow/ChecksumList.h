#pragma once
#include "workflow/DigestKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Checksum lists as other tools write them, read as plain data.
//
// Names (any case): SHA256SUMS, SHA512SUMS, SHA384SUMS, SHA1SUMS, MD5SUMS,
// CHECKSUM and CHECKSUMS, alone or followed by an extension ("SHA256SUMS.txt");
// and any name ending in .sha256, .sha512, .sha384, .sha1, .md5, .md4, .md2
// or .sfv.
//
// Lines:
//   GNU   "HEX  name", "HEX *name" (also one space only, as BSD's -r writes);
//   BSD   "SHA256 (name) = HEX", tags MD5 MD4 MD2 SHA1 SHA256 SHA384 SHA512
//         CRC32 (also "SHA256(name)= HEX" as openssl dgst writes, and
//         "SHA1  (name) = HEX" with the tag padded, as rhash writes);
//   SFV   "name HEX" with a CRC-32, only in .sfv lists.
// A GNU or BSD line that starts with '\' has an escaped name: "\\" is a
// backslash, "\n" a line feed, "\r" a carriage return; any other escape makes
// the line unusable. Leading blanks, a UTF-8 BOM, CR LF line ends, empty lines
// and comments ('#' or ';' first) are fine. A line with a control byte other
// than a tab, a digest that is not hex, a digest whose length does not fit its
// algorithm, an unknown tag or an empty name is skipped; parsing never fails
// as a whole.
//
// The algorithm of a line comes from its tag, else from the list's name
// (SHA256SUMS, *.md4, *.sfv), else from the digest's length
// (DigestKindForHexLength: 8 digits are a CRC-32, 32 an MD5, and so on).

// What a list's file name says about its lines.
struct ChecksumListFormat {
    bool sfv = false;               // "name HEX" lines (a .sfv list)
    std::optional<DigestKind> kind; // the algorithm the name implies, if any
};

// The format of a list by its file name (no folder part), or no value when the
// name is not a checksum list's.
std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName);

struct ChecksumEntry {
    std::string name; // as the list writes it, unescaped (may hold a folder part)
    DigestKind kind;
    std::string hex;     // upper case, DigestKindHexLength(kind) digits
    bool tagged = false; // the line named its algorithm itself (BSD form)
};

// Every usable line of a list's bytes, in order.
std::vector<ChecksumEntry> ParseChecksumList(std::string_view bytes,
                                             const ChecksumListFormat& format);

// The lines of a list that name `fileName` (no folder part): the name byte
// for byte, or after "./" (the same file, as "sha256sum ./x" writes it); any
// other folder part ("../x", "sub/x") or case names another file. The same as
// filtering ParseChecksumList, but only lines that hold the name, plain or
// escaped, are parsed, so a long list costs one fast search.
std::vector<ChecksumEntry> ParseChecksumListFor(std::string_view bytes,
                                                const ChecksumListFormat& format,
                                                std::string_view fileName);

// One GNU or BSD line without its line end; `kind` is the algorithm the list
// implies, if any. No value when the line is not usable.
std::optional<ChecksumEntry> ParseChecksumLine(std::string_view line,
                                               std::optional<DigestKind> kind);

// The name as a GNU line writes it when it must be escaped (a leading '\' on
// the line then marks it); the name itself when it needs no escape.
std::string EscapeChecksumName(std::string_view name);
bool ChecksumNameNeedsEscape(std::string_view name);
