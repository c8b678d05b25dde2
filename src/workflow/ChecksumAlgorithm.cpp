/*
 * Resolves algorithm names and digest lengths through constant tables, so a lookup changes no
 * state and needs no call order. A tag is first normalised by TagKey and then matched exactly
 * against kSpellings. A bare digest has only its length to go by, which gives a list of candidates
 * instead of one answer. DigestKindOfAlgorithm runs the digest table's own row labels through the
 * same tag lookup. A new algorithm therefore needs a row in kInfo, its spellings and a place in
 * the array for its length.
 */
#include "workflow/ChecksumAlgorithm.h"

#include "engines/DigestAlgorithm.h"
#include "platform/AsciiText.h"

#include <iterator>
#include <string>

namespace {

using A = ChecksumAlgorithm;

struct AlgorithmInfo {
    std::string_view key;
    std::size_t hexLength;
};

// In the order of the enum.
constexpr AlgorithmInfo kInfo[] = {
    {"MD5", 32},          {"MD4", 32},         {"MD2", 32},      {"SHA1", 40},
    {"SHA224", 56},       {"SHA256", 64},      {"SHA384", 96},   {"SHA512", 128},
    {"SHA512/256", 64},   {"SHA3-256", 64},    {"SHA3-384", 96}, {"SHA3-512", 128},
    {"BLAKE2b-512", 128}, {"BLAKE2s-256", 64}, {"SM3", 64},      {"CRC32", 8},
};
// Catches a missing or extra row, but not two rows swapped. It relies on CRC32 staying the last
// enumerator.
static_assert(std::size(kInfo) == static_cast<std::size_t>(A::CRC32) + 1);

// Tags in the form TagKey gives them: upper case, separators before digits
// dropped. "SHA2-" is how OpenSSL 3 names the SHA-2 family.
struct Spelling {
    std::string_view key;
    A algorithm;
};

// A key written here with a '-' before a digit would never match, since TagKey has already removed
// it.
constexpr Spelling kSpellings[] = {
    {"MD5", A::MD5},
    {"MD4", A::MD4},
    {"MD2", A::MD2},
    {"SHA1", A::SHA1},
    {"SHA224", A::SHA224},
    {"SHA2224", A::SHA224},
    {"SHA256", A::SHA256},
    {"SHA2256", A::SHA256},
    {"SHA384", A::SHA384},
    {"SHA2384", A::SHA384},
    {"SHA512", A::SHA512},
    {"SHA2512", A::SHA512},
    {"SHA512/256", A::SHA512_256},
    {"SHA2512/256", A::SHA512_256},
    {"SHA512256", A::SHA512_256},
    {"SHA512T256", A::SHA512_256},
    {"SHA3256", A::SHA3_256},
    {"SHA3384", A::SHA3_384},
    {"SHA3512", A::SHA3_512},
    {"BLAKE2B", A::BLAKE2b512},
    {"BLAKE2B512", A::BLAKE2b512},
    {"B2", A::BLAKE2b512},
    {"BLAKE2S", A::BLAKE2s256},
    {"BLAKE2S256", A::BLAKE2s256},
    {"SM3", A::SM3},
    {"CRC32", A::CRC32},
};

// These arrays repeat the lengths in kInfo and nothing checks that the two agree. Their order is
// the order in which callers get the candidates.
constexpr A kLength8[] = {A::CRC32};
constexpr A kLength32[] = {A::MD5, A::MD4, A::MD2};
constexpr A kLength40[] = {A::SHA1};
constexpr A kLength56[] = {A::SHA224};
constexpr A kLength64[] = {A::SHA256, A::SHA3_256, A::BLAKE2s256, A::SHA512_256, A::SM3};
constexpr A kLength96[] = {A::SHA384, A::SHA3_384};
constexpr A kLength128[] = {A::SHA512, A::SHA3_512, A::BLAKE2b512};

std::string TagKey(std::string_view tag) {
    std::string key;
    key.reserve(tag.size());
    for (std::size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        // Both neighbours are looked up in the tag, not in the key built so far. "SHA2-512/256"
        // becomes "SHA2512/256", while "SHA--256" keeps both dashes and matches nothing.
        if ((c == '-' || c == '_') && i > 0 && IsAsciiAlnum(tag[i - 1]) && i + 1 < tag.size() &&
            IsAsciiDigit(tag[i + 1]))
            continue;
        key += AsciiUpper(c);
    }
    return key;
}

} // namespace

std::string_view ChecksumAlgorithmKey(ChecksumAlgorithm algorithm) {
    return kInfo[static_cast<std::size_t>(algorithm)].key;
}

std::size_t ChecksumAlgorithmHexLength(ChecksumAlgorithm algorithm) {
    return kInfo[static_cast<std::size_t>(algorithm)].hexLength;
}

std::optional<ChecksumAlgorithm> ChecksumAlgorithmForTag(std::string_view tag) {
    // No spelling is longer; this also keeps a long run of letters cheap.
    if (tag.empty() || tag.size() > 16)
        return std::nullopt;
    const std::string key = TagKey(tag);
    for (const Spelling& spelling : kSpellings)
        if (spelling.key == key)
            return spelling.algorithm;
    return std::nullopt;
}

// The span points at constants with static storage, so it stays valid after the call.
std::span<const ChecksumAlgorithm> ChecksumAlgorithmsOfHexLength(std::size_t hexLength) {
    switch (hexLength) {
    case 8:
        return kLength8;
    case 32:
        return kLength32;
    case 40:
        return kLength40;
    case 56:
        return kLength56;
    case 64:
        return kLength64;
    case 96:
        return kLength96;
    case 128:
        return kLength128;
    default:
        return {};
    }
}

std::optional<DigestKind> DigestKindOfAlgorithm(ChecksumAlgorithm algorithm) {
    // The table's row labels are tags too, however it spells them; the
    // CRC-32 row among them.
    for (const DigestAlgorithm& row : DigestTable())
        if (ChecksumAlgorithmForTag(row.name) == algorithm)
            return DigestKind{row.row, row.index};
    return std::nullopt;
}
