#pragma once
#include "workflow/DigestKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A digest taken from clipboard text, so it can be checked without typing.
//
// The text (UTF-8) is trimmed of blanks and line ends at both ends (ASCII
// white space, no-break space, ideographic space, BOM). What remains must be
// one line and one of:
//   - a bare hex digest: "d41d8cd98f00b204e9800998ecf8427e";
//   - a line copied from a checksum list, whose first word is the digest and
//     the rest a file name: "HEX  file.iso", "HEX *file.iso";
//   - a BSD tag line: "SHA256 (file.iso) = HEX" (the tag names the algorithm).
// The digest must have 8, 32, 40, 64, 96 or 128 hex digits (and fit the tag,
// if any). Anything else gives no value.

struct PastedDigest {
    std::string hex;               // upper case
    std::optional<DigestKind> tag; // the algorithm the text named, if any
};

std::optional<PastedDigest> ParsePastedDigest(std::string_view text);

// The algorithm to check a pasted digest with: its tag, else the algorithm a
// row shows now when that one has the digest's length, else the usual one
// for the length (DigestKindToCompare).
DigestKind PastedDigestKind(const PastedDigest& pasted, std::int32_t mdIndex,
                            std::int32_t shaIndex);

// Two digest texts are the same when they match ignoring ASCII case; no
// blanks are trimmed.
bool SameDigest(std::string_view a, std::string_view b);
