#pragma once
#include "engines/DigestAlgorithm.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// One algorithm as the window names it: its row and the algorithm index within
// that row (lngMDHashType / lngSHAHashType; always 0 for the CRC row).
struct DigestKind {
    HashRow row = HashRow::MD;
    std::int32_t index = 0;

    bool operator==(const DigestKind&) const = default;
};

// The row label of a kind ("MD5", "SHA256", "CRC32"), taken from the digest
// table; out-of-range indices land where SelectDigest puts them.
std::string_view DigestKindName(DigestKind kind);
// Number of hex digits in the kind's digest text: 32, 40, 64, 96, 128 or 8.
std::size_t DigestKindHexLength(DigestKind kind);

// The kind a bare digest of this many hex digits stands for when nothing else
// names it, the first of the table with that size: 8 CRC-32, 32 MD5, 40
// SHA-1, 64 SHA-256, 96 SHA-384, 128 SHA-512. No value for any other length.
std::optional<DigestKind> DigestKindForHexLength(std::size_t hexLength);

// The kind a checksum tag names, an algorithm's name in the table ("MD5",
// "SHA256", "CRC32"), in any case and with an optional '-' after the
// letters ("SHA-256", "CRC-32"). No value for any other tag.
std::optional<DigestKind> DigestKindForTag(std::string_view tag);

// The kind to compare a digest of this length against, given the algorithms
// the two rows show now: a row whose shown algorithm has this length keeps
// it (a 32-digit value on an MD4 row is compared as MD4); otherwise the kind
// DigestKindForHexLength picks. No value for lengths no algorithm has.
std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex);
