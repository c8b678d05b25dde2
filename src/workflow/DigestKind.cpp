#include "workflow/DigestKind.h"

#include "platform/AsciiText.h"

#include <string>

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
    if (hexLength % 2 != 0)
        return std::nullopt;
    if (const DigestAlgorithm* algorithm = FindDigestOfSize(hexLength / 2))
        return KindOf(*algorithm);
    return std::nullopt;
}

std::optional<DigestKind> DigestKindForTag(std::string_view tag) {
    // Upper case, and one '-' dropped where letters meet digits.
    std::string key;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        char c = tag[i];
        if (c == '-' && i > 0 && i + 1 < tag.size() && !IsAsciiDigit(tag[i - 1]) &&
            IsAsciiDigit(tag[i + 1]))
            continue;
        key += AsciiUpper(c);
    }
    if (const DigestAlgorithm* algorithm = FindDigestNamed(key))
        return KindOf(*algorithm);
    return std::nullopt;
}

std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex) {
    for (const DigestAlgorithm* shown :
         {&SelectDigest(HashRow::MD, mdIndex), &SelectDigest(HashRow::SHA, shaIndex)})
        if (2 * shown->digestSize == hexLength)
            return KindOf(*shown);
    return DigestKindForHexLength(hexLength);
}
