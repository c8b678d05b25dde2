/*
 * Cuts the input into lines that remember their offsets, then walks them once with a single index:
 * BEGIN line, armour headers, signed lines, signature, END line. Running out of lines at any of
 * these stages gives nullopt. Marker lines are compared with trailing blanks removed, while the
 * offsets still allow the message to be copied out unchanged.
 */
#include "signatures/ClearSignedText.h"

#include <vector>

namespace {

constexpr std::string_view kBegin = "-----BEGIN PGP SIGNED MESSAGE-----";
constexpr std::string_view kSignature = "-----BEGIN PGP SIGNATURE-----";
constexpr std::string_view kEnd = "-----END PGP SIGNATURE-----";

// The text is a view into the caller's bytes, which must outlive the line.
struct Line {
    std::size_t start = 0;
    std::size_t next = 0;  // past its LF
    std::string_view text; // without its line end and trailing blanks
};

std::string_view TrimEnd(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    return line;
}

// "a\r\nb" gives {0, 3, "a"} and {3, 4, "b"}; a last line without LF counts too.
std::vector<Line> Lines(std::string_view bytes) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        std::size_t end = bytes.find('\n', at);
        const std::size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
        if (end == std::string_view::npos)
            end = bytes.size();
        lines.push_back({at, next, TrimEnd(bytes.substr(at, end - at))});
        at = next;
    }
    return lines;
}

bool AnyText(const std::vector<Line>& lines, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i)
        if (!lines[i].text.empty())
            return true;
    return false;
}

} // namespace

// True here does not promise that SplitClearSigned succeeds, since the rest of the message may be
// absent.
bool HoldsClearSigned(std::string_view bytes) {
    for (const Line& line : Lines(bytes))
        if (line.text == kBegin)
            return true;
    return false;
}

std::optional<ClearSignedText> SplitClearSigned(std::string_view bytes) {
    const std::vector<Line> lines = Lines(bytes);
    std::size_t i = 0;
    while (i < lines.size() && lines[i].text != kBegin)
        ++i;
    if (i == lines.size())
        return std::nullopt;
    const std::size_t begin = i;
    // Armour headers ("Hash: SHA256") up to the first empty line.
    ++i;
    // Trimmed text is tested, so a line of blanks also ends the headers.
    while (i < lines.size() && !lines[i].text.empty())
        ++i;
    if (i == lines.size())
        return std::nullopt;
    ++i;
    ClearSignedText split;
    // The marker is looked for before the dash escape is removed, so a signed line "- -----BEGIN
    // PGP SIGNATURE-----" stays text and does not end the message.
    while (i < lines.size() && lines[i].text != kSignature) {
        std::string_view text = lines[i].text;
        if (text.starts_with("- "))
            text.remove_prefix(2);
        split.text.append(text);
        split.text.push_back('\n');
        ++i;
    }
    if (i == lines.size())
        return std::nullopt;
    while (i < lines.size() && lines[i].text != kEnd)
        ++i;
    if (i == lines.size())
        return std::nullopt;
    const std::size_t end = i;
    split.armoured =
        std::string(bytes.substr(lines[begin].start, lines[end].next - lines[begin].start));
    split.ignoredLines = AnyText(lines, 0, begin) || AnyText(lines, end + 1, lines.size());
    return split;
}
