#include "workflow/DigestKind.h"

#include "engines/DigestAlgorithm.h"
#include "platform/AsciiText.h"

#include <string>

namespace {

// The CRC row has one algorithm, outside the digest table.
constexpr std::string_view kCrcName = "CRC32";
constexpr std::size_t kCrcHexLength = 8;

HashRow RowOf(DigestFamily family) {
    return family == DigestFamily::MD ? HashRow::MD : HashRow::SHA;
}

DigestKind KindOf(const DigestAlgorithm& algorithm) {
    return {RowOf(algorithm.family), algorithm.index};
}

} // namespace

std::string_view DigestKindName(DigestKind kind) {
    if (kind.row == HashRow::CRC)
        return kCrcName;
    return SelectDigest(kind.row == HashRow::MD, kind.index).name;
}

std::size_t DigestKindHexLength(DigestKind kind) {
    if (kind.row == HashRow::CRC)
        return kCrcHexLength;
    return 2 * SelectDigest(kind.row == HashRow::MD, kind.index).digestSize;
}

std::optional<DigestKind> DigestKindForHexLength(std::size_t hexLength) {
    if (hexLength == kCrcHexLength)
        return DigestKind{HashRow::CRC, 0};
    // The table lists each family's most common algorithm first, so the first
    // row of a length is its default (MD5 among the 32-digit ones).
    for (const DigestAlgorithm* it = DigestTableBegin(); it != DigestTableEnd(); ++it)
        if (2 * it->digestSize == hexLength)
            return KindOf(*it);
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
    if (key == kCrcName)
        return DigestKind{HashRow::CRC, 0};
    for (const DigestAlgorithm* it = DigestTableBegin(); it != DigestTableEnd(); ++it)
        if (it->name == key)
            return KindOf(*it);
    return std::nullopt;
}

std::optional<DigestKind> DigestKindToCompare(std::size_t hexLength, std::int32_t mdIndex,
                                              std::int32_t shaIndex) {
    for (const DigestAlgorithm* shown :
         {&SelectDigest(true, mdIndex), &SelectDigest(false, shaIndex)})
        if (2 * shown->digestSize == hexLength)
            return KindOf(*shown);
    return DigestKindForHexLength(hexLength);
}
