#pragma once
#include "engines/DigestAlgorithm.h"
#include "settings/AppState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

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

// The algorithm index the settings give a row (lngMDHashType,
// lngSHAHashType; 0 for the CRC row).
std::int32_t SettingIndex(const AppState& state, HashRow row);
// The algorithm of each row (by HashRow) as the settings give them.
std::array<const DigestAlgorithm*, kHashRowCount> SettingAlgorithms(const AppState& state);

// The CRC row's one algorithm.
inline constexpr DigestKind kCrc32Kind{HashRow::CRC, 0};

// The kind a checksum tag names, as the tools write it (FindDigestTagged):
// "SHA256", "SHA-256", "SHA2-256", "sha256", "SHA3-256", "SHA512/256",
// "SHA512t256", "BLAKE2b" (512 bits, as b2sum means it), "BLAKE2b-512",
// "BLAKE2B-512", "BLAKE2s", "SM3", "BLAKE3", "B3", "XXH3", "XXH128",
// "XXH3-128", "CRC32", "CRC-32", "B2". No value for any
// other tag, also not for algorithms outside the table ("BLAKE2b-256",
// "SHA3-224", "RIPEMD160"), so their lines are never taken for one of ours.
std::optional<DigestKind> DigestKindForTag(std::string_view tag);

// The name to show for an algorithm that checksum tools write and the table
// lacks, from a tag as they write it: "RIPEMD-160" for "RIPEMD160" or
// "rmd160"; "XXH64", "SHA3-224", "BLAKE2b-256", "Whirlpool", ... No value for a tag of the table or
// for a word that names no algorithm. A list or line of such an algorithm cannot be checked, and is
// never checked as an algorithm of ours of the same length.
std::optional<std::string_view> UnsupportedAlgorithmForTag(std::string_view tag);

// Every kind whose digest has this many hex digits, most common first
// (table order): 32 MD5 MD4 MD2; 64 SHA256 SHA512/256 SHA3-256 BLAKE2s-256
// SM3 BLAKE3; 128 SHA512 SHA3-512 BLAKE2b-512; ... Empty for any other
// length. XXH3-64 and XXH128 are never among them: only a name makes a
// value one of those.
std::vector<DigestKind> DigestKindsOfHexLength(std::size_t hexLength);

// The kind to compare a digest of this length against, given the algorithms
// the two rows show now: a row whose shown algorithm has this length keeps
// it (a 32-digit value on an MD4 row is compared as MD4); otherwise the kind
// DigestKindForHexLength picks. No value for lengths no algorithm has.
std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex);
