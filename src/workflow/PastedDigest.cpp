#include "workflow/PastedDigest.h"

#include "platform/AsciiText.h"
#include "workflow/ChecksumList.h"

#include <algorithm>

namespace {

// Blanks that copying from web pages and documents leaves around a value.
constexpr std::string_view kWideBlanks[] = {
    "\xC2\xA0",     // no-break space
    "\xE3\x80\x80", // ideographic space
    "\xEF\xBB\xBF", // BOM / zero-width no-break space
};

bool IsAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
    for (bool trimmed = true; trimmed && !text.empty();) {
        trimmed = false;
        if (IsAsciiSpace(text.front())) {
            text.remove_prefix(1);
            trimmed = true;
        }
        if (!text.empty() && IsAsciiSpace(text.back())) {
            text.remove_suffix(1);
            trimmed = true;
        }
        for (std::string_view blank : kWideBlanks) {
            if (text.starts_with(blank)) {
                text.remove_prefix(blank.size());
                trimmed = true;
            }
            if (text.ends_with(blank)) {
                text.remove_suffix(blank.size());
                trimmed = true;
            }
        }
    }
    return text;
}

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsHexDigit);
}

bool HasControlByte(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

} // namespace

std::optional<PastedDigest> ParsePastedDigest(std::string_view text) {
    text = Trim(text);
    if (text.empty() || HasControlByte(text))
        return std::nullopt;
    if (DigestKindForHexLength(text.size()) && IsHex(text)) {
        PastedDigest bare;
        for (char c : text)
            bare.hex += AsciiUpper(c);
        return bare;
    }
    std::optional<ChecksumEntry> entry = ParseChecksumLine(text, std::nullopt);
    if (!entry)
        return std::nullopt;
    PastedDigest pasted{entry->hex, std::nullopt};
    if (entry->tagged)
        pasted.tag = entry->kind;
    return pasted;
}

DigestKind PastedDigestKind(const PastedDigest& pasted, std::int32_t mdIndex,
                            std::int32_t shaIndex) {
    if (pasted.tag)
        return *pasted.tag;
    // A parsed digest always has a length some algorithm has.
    return DigestKindToCompare(pasted.hex.size(), mdIndex, shaIndex)
        .value_or(DigestKind{HashRow::CRC, 0});
}

bool SameDigest(std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(a, b);
}
