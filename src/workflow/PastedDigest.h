#pragma once
#include "workflow/DigestKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A digest taken from clipboard text, so it can be checked without typing.
//
// The text (UTF-8) is trimmed of blanks and line ends at both ends (ASCII
// white space, no-break space, ideographic space, BOM). What remains must be
// one line and one of:
//   - a bare hex digest: "d41d8cd98f00b204e9800998ecf8427e";
//   - a line copied from a checksum list, whose first word is the digest and
//     the rest a file name: "HEX  file.iso", "HEX *file.iso" (sha256sum,
//     b2sum, openssl dgst -r);
//   - a tag line: "SHA256 (file.iso) = HEX", "SHA2-256(file.iso)= HEX" as
//     openssl dgst writes, "BLAKE2b (file.iso) = HEX" (the tag names the
//     algorithm);
//   - an SFV line, a name and a CRC-32: "file.iso 1234ABCD".
// An untagged digest may be of any algorithm of its length (64 digits:
// SHA-256, SHA3-256, ...); the paste carries them all as candidates, never a
// guess of one. A digest of a length no algorithm has gives no value, as does
// anything else.

struct PastedDigest {
    std::string hex; // upper case
    // What the digest may be of, most common first; one when the text named
    // it. Never empty.
    std::vector<DigestKind> candidates;
    bool named = false; // the text named its algorithm (a tag)
};

std::optional<PastedDigest> ParsePastedDigest(std::string_view text);

// The algorithm to check a pasted digest with: the named one, else the
// candidate a row shows now, else the first candidate.
DigestKind PastedDigestKind(const PastedDigest& pasted, std::int32_t mdIndex,
                            std::int32_t shaIndex);

// Two digest texts are the same when they match ignoring ASCII case; no
// blanks are trimmed.
bool SameDigest(std::string_view a, std::string_view b);
