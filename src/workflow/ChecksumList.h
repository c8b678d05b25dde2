#pragma once
#include "workflow/ChecksumListFormat.h"
#include "workflow/DigestKind.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Checksum lists as other tools write them, read as plain data. Which names
// are lists, and what a name says, is in ChecksumListFormat.h.
//
// Lines:
//   GNU     "HEX  name", "HEX *name" (also one space only, as BSD's -r writes);
//   BSD     "SHA256 (name) = HEX" with any tag DigestKindForTag knows
//           ("SHA256", "SHA3-256", "BLAKE2b", "SM3", "CRC32", ...); also
//           "SHA2-256(name)= HEX" as openssl dgst writes, and
//           "SHA1  (name) = HEX" with the tag padded, as rhash writes;
//   SFV     "name HEX" with a CRC-32, only in .sfv lists;
//   bare    "HEX" alone, only in a one-file list (x.iso.sha256), where it and
//           a line naming standard input ("-", "stdin") stand for that file;
//   gpg     "NAME: DDAF35A1 93617ABA ..." (gpg --print-md), the digest in
//           groups over several lines, as a one-file list's whole content.
// A GNU or BSD line that starts with '\' has an escaped name: "\\" is a
// backslash, "\n" a line feed, "\r" a carriage return; any other escape makes
// the line unusable. Leading blanks, a UTF-8 BOM, CR LF line ends, empty lines
// and comments ('#' or ';' first) are fine. A line with a control byte other
// than a tab, a digest that is not hex, a digest whose length does not fit its
// algorithm, an unknown tag or an empty name is skipped; parsing never fails
// as a whole.
//
// PGP clear-signed lists: the "-----BEGIN PGP SIGNED MESSAGE-----" line and
// its armour headers up to the first empty line, and the signature block from
// "-----BEGIN PGP SIGNATURE-----" to its END line, are skipped; in the signed
// text a leading "- " (dash escape) is taken off. In a list that holds a
// signed message only the lines of its first signed text count: anyone can
// add lines before the armour, after the signature or as a second message.
//
// The algorithm of a line comes from its tag; else from a "# SHA512 HASH"
// comment above it, as Gentoo's DIGESTS files head each group;
// else from the list's name (SHA256SUMS, *.md4, *.sfv). When nothing names
// it, the entry carries every algorithm of the digest's length, most common
// first (DigestKindsOfHexLength), never a guess of one. When what names it is
// an algorithm the table lacks ("BLAKE3 (x) = …", "# WHIRLPOOL HASH", a
// B3SUMS list), the entry has no candidates and says which algorithm that is:
// it cannot be checked, and is never checked as one of ours by its length.

struct ChecksumEntry {
    std::string name; // as the list writes it, unescaped (may hold a folder part)
    // The algorithms the digest may be of: one when the line, its group or
    // the list's name names it, else all of its length. Empty only when
    // what names it is an algorithm the table lacks.
    std::vector<DigestKind> candidates;
    std::string hex;     // upper case, of the candidates' length
    bool tagged = false; // the line named its algorithm itself (BSD form)
    // The algorithm the table lacks that the line, its group or the list's
    // name names ("BLAKE3"); empty when there are candidates.
    std::string unsupported;
};

// The lines of a list that gave no entry although they are no blank,
// comment or armour line.
struct PassedLines {
    std::size_t unusable = 0; // not a checksum line we read (a control byte, no digest, ...)
    std::size_t outsideSignature = 0; // outside the signed text of a clear-signed list
};

// Every usable line of a list's bytes, in order; `passed`, when given, counts
// the lines passed over.
std::vector<ChecksumEntry> ParseChecksumList(std::string_view bytes,
                                             const ChecksumListFormat& format,
                                             PassedLines* passed = nullptr);

// The lines of a list that name `fileName` (no folder part): the name byte
// for byte, or after "./" (the same file, as "sha256sum ./x" writes it); any
// other folder part ("../x", "sub/x") or case names another file. The same as
// filtering ParseChecksumList, but only lines that hold the name, plain or
// escaped, are parsed, so a long list costs one fast search (a one-file list
// asked for its own NAME is parsed whole, for its bare digests).
std::vector<ChecksumEntry> ParseChecksumListFor(std::string_view bytes,
                                                const ChecksumListFormat& format,
                                                std::string_view fileName);

// The file an entry's name stands for in its list's own folder: the name
// without a leading "./" (as "sha256sum ./x" writes it). Only the name itself
// then names that file; any other folder part names another one.
std::string_view ListedFileName(std::string_view listed);

// One GNU or BSD line without its line end; `algorithm` is the one the list
// implies, if any. No value when the line is not usable.
std::optional<ChecksumEntry> ParseChecksumLine(std::string_view line,
                                               std::optional<DigestKind> algorithm);

// The name as a GNU line writes it when it must be escaped (a leading '\' on
// the line then marks it); the name itself when it needs no escape.
std::string EscapeChecksumName(std::string_view name);
bool ChecksumNameNeedsEscape(std::string_view name);
