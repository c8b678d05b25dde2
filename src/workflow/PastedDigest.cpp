/*
 * Turns pasted text into an upper-case digest with the algorithms it may be of, then picks one of
 * them to check with. The trimmed text is tried as bare hex, as a checksum list line and as a name
 * with a CRC-32, in that order. The first form that fits decides, and no candidates means no
 * result.
 */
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

// Each pass takes at most one ASCII blank off each end, and passes repeat until one removes
// nothing, so a mixed run such as space, no-break space, space goes completely.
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

// A line end left inside the text counts, so a paste of several lines is refused; a tab may
// separate words.
bool HasControlByte(std::string_view text) {
    for (char c : text) {
        // Unsigned, or UTF-8 bytes from 0x80 up would compare as below 0x20 where char is signed.
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return true;
    }
    return false;
}

// "name CRC": the last word is eight hex digits, the name all before it.
std::optional<std::string_view> SfvCrc(std::string_view text) {
    // In "file.iso 1234ABCD" the split stops at 9, just after the blank; without a blank it
    // reaches 0 and the empty name is refused.
    std::size_t split = text.size();
    while (split > 0 && !IsBlank(text[split - 1]))
        --split;
    const std::string_view hex = text.substr(split);
    if (hex.size() != DigestKindHexLength(kCrc32Kind) || !IsHex(hex) ||
        TrimBlanks(text.substr(0, split)).empty())
        return std::nullopt;
    return hex;
}

} // namespace

std::optional<PastedDigest> ParsePastedDigest(std::string_view text) {
    text = Trim(text);
    if (text.empty() || HasControlByte(text))
        return std::nullopt;
    PastedDigest pasted;
    if (IsHex(text)) {
        pasted.hex = text;
        pasted.candidates = DigestKindsOfHexLength(text.size());
    } else if (std::optional<ChecksumEntry> entry = ParseChecksumLine(text, std::nullopt)) {
        pasted.hex = std::move(entry->hex);
        pasted.candidates = std::move(entry->candidates);
        pasted.named = entry->tagged;
    } else if (std::optional<std::string_view> crc = SfvCrc(text)) {
        pasted.hex = *crc;
        pasted.candidates = {kCrc32Kind};
    }
    // Bare hex of a length no algorithm has ends here too, without being tried as another form.
    if (pasted.candidates.empty())
        return std::nullopt;
    for (char& c : pasted.hex)
        c = AsciiUpper(c);
    return pasted;
}

DigestKind PastedDigestKind(const PastedDigest& pasted, std::int32_t mdIndex,
                            std::int32_t shaIndex) {
    // With SHA3-256 shown, an untagged 64-digit value gives SHA3-256 even when another candidate
    // comes first.
    if (!pasted.named)
        for (const DigestKind shown :
             {DigestKind{HashRow::MD, mdIndex}, DigestKind{HashRow::SHA, shaIndex}})
            if (std::find(pasted.candidates.begin(), pasted.candidates.end(), shown) !=
                pasted.candidates.end())
                return shown;
    // A parsed paste always has a candidate.
    return pasted.candidates.front();
}

bool SameDigest(std::string_view a, std::string_view b) {
    return EqualsIgnoringAsciiCase(a, b);
}
