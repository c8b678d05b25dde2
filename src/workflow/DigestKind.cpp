/*
 * Translates between the small DigestKind value and the entries of the digest table. The lookups
 * by tag or length go through the table's search functions and hand back the found entry's own row
 * and index, while names and sizes are read through SelectDigest.
 */
#include "workflow/DigestKind.h"

namespace {

DigestKind KindOf(const DigestAlgorithm& algorithm) {
    return {algorithm.row, algorithm.index};
}

} // namespace

std::string_view DigestKindName(DigestKind kind) {
    return SelectDigest(kind.row, kind.index).name;
}

std::size_t DigestKindHexLength(DigestKind kind) {
    return 2 * SelectDigest(kind.row, kind.index).digestSize;
}

std::optional<DigestKind> DigestKindForHexLength(std::size_t hexLength) {
    // Without this, integer division would take 65 digits for a 32-byte digest.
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

std::vector<DigestKind> DigestKindsOfHexLength(std::size_t hexLength) {
    std::vector<DigestKind> kinds;
    if (hexLength % 2 == 0)
        for (const DigestAlgorithm* algorithm : DigestsOfSize(hexLength / 2))
            kinds.push_back(KindOf(*algorithm));
    return kinds;
}

std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex) {
    // The MD row is asked first. With SHA3-256 shown on the SHA row, 64 digits are compared as
    // SHA3-256, not as the table's first algorithm of that length.
    for (const DigestAlgorithm* shown :
         {&SelectDigest(HashRow::MD, mdIndex), &SelectDigest(HashRow::SHA, shaIndex)})
        if (2 * shown->digestSize == hexLength)
            return KindOf(*shown);
    return DigestKindForHexLength(hexLength);
}

std::int32_t SettingIndex(const AppState& state, HashRow row) {
    if (row == HashRow::CRC)
        return 0;
    return row == HashRow::MD ? state.lngMDHashType : state.lngSHAHashType;
}

std::array<const DigestAlgorithm*, kHashRowCount> SettingAlgorithms(const AppState& state) {
    std::array<const DigestAlgorithm*, kHashRowCount> algorithms{};
    // Each slot is chosen by the row's enum value, so the order of this loop does not matter. The
    // pointers refer to the table's entries and own nothing.
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC})
        algorithms[static_cast<std::size_t>(row)] = &SelectDigest(row, SettingIndex(state, row));
    return algorithms;
}
