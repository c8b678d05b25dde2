#pragma once
#include "engines/DigestAlgorithm.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// The forms of the file names checksum lists go by, as publishers name them.
// One table for both sides: the program takes a name for a list by these
// forms (ChecksumListFormatOf), and the file managers' "校验清单" entries
// (Thunar's globs, Nemo's name endings) are made from them, so a form added
// here is known to both. The tags come from the digest table: each
// algorithm's name and spellings.

// Where a form's mark stands in a name.
enum class ListNameShape {
    // NAME.<word>: release.sfv, install.iso.DIGESTS.
    Extension,
    // NAME.<tag> or NAME.<tag><word>, either with ".txt" after: x.iso.sha256,
    // x.iso.md5sum, x.exe.sha256.txt, x.tar.gz.sha3-256.
    TagExtension,
    // The word anywhere, in any case: SHA256SUMS, SHA256SUMS.gpg,
    // Fedora-…-CHECKSUM, project_1.2_checksums.txt.
    Holding,
    // A tag right before the word, starting a word and ending the name or
    // before an extension: sha256sum.txt, md5sum.txt, b2sum.
    TagBefore,
    // A tag in capitals alone, or before an extension: SHA256, SHA256.sig.
    CapitalTag,
};

struct ChecksumListNameForm {
    ListNameShape shape;
    std::string_view word; // as the shape says; empty for CapitalTag
    bool oneFile = false;  // the list is NAME's: a line that is a bare digest applies to NAME
    bool sfv = false;      // "name CRC-32" lines
};

// The extension that may follow a one-file list's own (x.iso.sha256.txt) or
// a list's name (sha256sum.txt).
inline constexpr std::string_view kListTextExtension = "txt";

// Every form, in the order a name is tried against them: a name of two forms
// (SHA256SUMS.sha256) is taken by the first.
std::span<const ChecksumListNameForm> ChecksumListNameForms();

// The tags of a digest table as list names write them, in capitals, each
// once: every name and spelling, a '/' written '-' (SHA512-256).
std::vector<std::string> ChecksumListNameTags(DigestTableView table = DigestTable());

// Globs of '*' and '?' alone (all that Thunar's patterns know), matched with
// case against the whole name: each form in lower case, in capitals and with
// a capital first letter (a.Sha1, Sha384Sums); a CapitalTag in capitals only,
// as the program takes it. One-file forms want a NAME before the dot, as the
// program does.
std::vector<std::string> ChecksumListGlobs(DigestTableView table = DigestTable());

// Name endings in lower case, for a match that ignores case (Nemo's
// Extensions). Names whose mark is not at their end (SHA256SUMS.gpg,
// CHECKSUM.SHA512-FreeBSD-…, SHASUMS256.txt, SHA256) have none: an ending
// that caught them would catch far too much else.
std::vector<std::string> ChecksumListSuffixes(DigestTableView table = DigestTable());
