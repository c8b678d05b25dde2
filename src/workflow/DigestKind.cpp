/*
 * Translates between the ways a digest algorithm is identified: a DigestKind (row and index), a
 * tag, a digest length in hex digits, and the rows' current settings. Nearly every lookup goes
 * through the shared digest table and hands back a kind or a table entry. The one table kept here
 * lists algorithms that can be named but not computed, so that a caller can tell such a tag from
 * an unknown one.
 */
#include "workflow/DigestKind.h"

namespace {

DigestKind KindOf(const DigestAlgorithm& algorithm) {
    return {algorithm.row, algorithm.index};
}

struct UnsupportedAlgorithm {
    std::string_view shown;
    // Its tags in the form DigestTagKey gives them, separated by blanks.
    std::string_view keys;
};

// What b3sum, rhash, xxhsum, openssl dgst and GNU/BSD tools write for the
// algorithms they offer beyond ours.
constexpr UnsupportedAlgorithm kUnsupportedAlgorithms[] = {
    {"RIPEMD-160", "RIPEMD160 RMD160 RIPEMD"},
    {"RIPEMD-128", "RIPEMD128 RMD128"},
    {"RIPEMD-256", "RIPEMD256 RMD256"},
    {"RIPEMD-320", "RIPEMD320 RMD320"},
    {"XXH64", "XXH64 XXHASH64"},
    {"XXH32", "XXH32 XXHASH32"},
    {"SHA3-224", "SHA3224"},
    {"SHA-512/224", "SHA512224 SHA512/224 SHA2512/224 SHA512T224"},
    {"SHAKE128", "SHAKE128"},
    {"SHAKE256", "SHAKE256"},
    {"BLAKE2b-256", "BLAKE2B256 B2256"},
    {"BLAKE2b-384", "BLAKE2B384"},
    {"BLAKE2b-160", "BLAKE2B160"},
    {"BLAKE2s-128", "BLAKE2S128"},
    {"BLAKE2s-224", "BLAKE2S224"},
    {"KangarooTwelve", "K12 KANGAROOTWELVE"},
    {"Whirlpool", "WHIRLPOOL"},
    {"Tiger", "TIGER TIGER2 TIGER192"},
    {"TTH", "TTH"},
    {"GOST", "GOST GOST94"},
    {"GOST-2012-256", "GOST12256 STREEBOG256"},
    {"GOST-2012-512", "GOST12512 STREEBOG512"},
    {"EDON-R 256", "EDONR256"},
    {"EDON-R 512", "EDONR512"},
    {"HAS-160", "HAS160"},
    {"Snefru-128", "SNEFRU128"},
    {"Snefru-256", "SNEFRU256"},
    {"ED2K", "ED2K"},
    {"AICH", "AICH"},
    {"BTIH", "BTIH"},
    {"CRC-32C", "CRC32C"},
    {"CRC-64", "CRC64"},
    {"Adler-32", "ADLER32"},
    {"MD6", "MD6 MD6256 MD6512"},
};

// Compares whole spellings, so a key that only begins one, as SHA512 begins SHA512224, does not
// match it.
bool KeyListHolds(std::string_view keys, std::string_view key) {
    return AnySpelling(keys, [&](std::string_view spelling) { return spelling == key; });
}

} // namespace

std::string_view DigestKindName(DigestKind kind) {
    return SelectDigest(kind.row, kind.index).name;
}

// Each byte takes two hex digits: a 32-byte digest gives 64.
std::size_t DigestKindHexLength(DigestKind kind) {
    return 2 * SelectDigest(kind.row, kind.index).digestSize;
}

std::optional<DigestKind> DigestKindForHexLength(std::size_t hexLength) {
    // Halving would round an odd length down, and 65 digits would pass for a 32-byte digest.
    if (hexLength % 2 != 0)
        return std::nullopt;
    if (const DigestAlgorithm* algorithm = FindDigestOfSize(hexLength / 2))
        return KindOf(*algorithm);
    return std::nullopt;
}

std::optional<DigestKind> DigestKindForTag(std::string_view tag) {
    if (const DigestAlgorithm* algorithm = FindDigestTagged(tag))
        return KindOf(*algorithm);
    return std::nullopt;
}

std::optional<std::string_view> UnsupportedAlgorithmForTag(std::string_view tag) {
    // An algorithm of the digest table wins over the list above, so a tag gets a value from at
    // most one of this function and DigestKindForTag.
    if (tag.empty() || tag.size() > kMaxDigestTag || FindDigestTagged(tag))
        return std::nullopt;
    const std::string key = DigestTagKey(tag);
    // The view returned points at a string literal, so it stays valid after the call.
    for (const UnsupportedAlgorithm& algorithm : kUnsupportedAlgorithms)
        if (KeyListHolds(algorithm.keys, key))
            return algorithm.shown;
    return std::nullopt;
}

std::vector<DigestKind> DigestKindsOfHexLength(std::size_t hexLength) {
    std::vector<DigestKind> kinds;
    // An odd length gives an empty list; otherwise the order is the one DigestsOfSize yields.
    if (hexLength % 2 == 0)
        for (const DigestAlgorithm* algorithm : DigestsOfSize(hexLength / 2))
            kinds.push_back(KindOf(*algorithm));
    return kinds;
}

std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex) {
    // The selected algorithms come before the length's default, MD ahead of SHA when both fit.
    // With a 16-byte MD and a 32-byte SHA selected, 64 digits give that SHA, while 40 digits fit
    // neither and fall through to the lookup by length, which also turns away odd lengths.
    for (const DigestAlgorithm* shown :
         {&SelectDigest(HashRow::MD, mdIndex), &SelectDigest(HashRow::SHA, shaIndex)})
        if (2 * shown->digestSize == hexLength)
            return KindOf(*shown);
    return DigestKindForHexLength(hexLength);
}

std::int32_t SettingIndex(const AppState& state, HashRow row) {
    // The CRC row has no setting to read, so its index is fixed.
    if (row == HashRow::CRC)
        return 0;
    return row == HashRow::MD ? state.lngMDHashType : state.lngSHAHashType;
}

std::array<const DigestAlgorithm*, kHashRowCount> SettingAlgorithms(const AppState& state) {
    std::array<const DigestAlgorithm*, kHashRowCount> algorithms{};
    // Slots are addressed by the row's enum value, not by loop order; a row left out of this loop
    // would keep a null pointer.
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC})
        algorithms[static_cast<std::size_t>(row)] = &SelectDigest(row, SettingIndex(state, row));
    return algorithms;
}
