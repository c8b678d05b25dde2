#include "workflow/ChecksumList.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cstring>

namespace {

// A list name is either a whole name (an extension may follow) or an ending.
// The algorithm is named by its tag, so the digest table stays the one place
// that knows sizes and indices.
struct ListNamePattern {
    std::string_view text;
    bool ending;
    std::string_view tag; // empty: the lines' lengths decide
    bool sfv;
};

constexpr ListNamePattern kListNames[] = {
    {"SHA256SUMS", false, "SHA256", false}, {"SHA512SUMS", false, "SHA512", false},
    {"SHA384SUMS", false, "SHA384", false}, {"SHA1SUMS", false, "SHA1", false},
    {"MD5SUMS", false, "MD5", false},       {"CHECKSUM", false, "", false},
    {"CHECKSUMS", false, "", false},        {".sha256", true, "SHA256", false},
    {".sha512", true, "SHA512", false},     {".sha384", true, "SHA384", false},
    {".sha1", true, "SHA1", false},         {".md5", true, "MD5", false},
    {".md4", true, "MD4", false},           {".md2", true, "MD2", false},
    {".sfv", true, "CRC32", true},
};

bool IsTagChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Control bytes mean binary data or a broken line; a tab may stand in a name.
bool IsText(std::string_view line) {
    for (char c : line) {
        auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
    }
    return true;
}

std::size_t HexRun(std::string_view text) {
    std::size_t n = 0;
    while (n < text.size() && IsHexDigit(text[n]))
        ++n;
    return n;
}

// The digest checked against the kind's length, in upper case.
std::optional<ChecksumEntry> MakeEntry(std::string name, DigestKind kind, std::string_view hex,
                                       bool tagged) {
    if (name.empty() || hex.size() != DigestKindHexLength(kind) || HexRun(hex) != hex.size())
        return std::nullopt;
    ChecksumEntry entry{std::move(name), kind, std::string(hex), tagged};
    for (char& c : entry.hex)
        c = AsciiUpper(c);
    return entry;
}

std::optional<std::string> Unescape(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\') {
            out += name[i];
            continue;
        }
        if (++i == name.size())
            return std::nullopt;
        switch (name[i]) {
        case '\\':
            out += '\\';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> NameOf(std::string_view written, bool escaped) {
    if (escaped)
        return Unescape(written);
    return std::string(written);
}

// "HEX  name", "HEX *name" or "HEX name".
std::optional<ChecksumEntry> ParseGnu(std::string_view line, bool escaped,
                                      std::optional<DigestKind> listKind) {
    const std::size_t digits = HexRun(line);
    if (digits >= line.size() || line[digits] != ' ')
        return std::nullopt;
    std::optional<DigestKind> kind = listKind ? listKind : DigestKindForHexLength(digits);
    if (!kind)
        return std::nullopt;
    std::string_view written = line.substr(digits + 1);
    if (!written.empty() && (written.front() == ' ' || written.front() == '*'))
        written.remove_prefix(1);
    std::optional<std::string> name = NameOf(written, escaped);
    if (!name)
        return std::nullopt;
    return MakeEntry(std::move(*name), *kind, line.substr(0, digits), false);
}

// "TAG (name) = HEX", "TAG(name)= HEX" (openssl) or "TAG  (name) = HEX"
// (rhash pads the tag). The name runs to the last ')'
// before the last '=', so names holding ") = " still read right.
std::optional<ChecksumEntry> ParseBsd(std::string_view line, bool escaped) {
    std::size_t tagEnd = 0;
    while (tagEnd < line.size() && IsTagChar(line[tagEnd]))
        ++tagEnd;
    std::optional<DigestKind> kind = DigestKindForTag(line.substr(0, tagEnd));
    if (!kind)
        return std::nullopt;
    std::size_t open = tagEnd;
    while (open < line.size() && line[open] == ' ')
        ++open;
    if (open >= line.size() || line[open] != '(')
        return std::nullopt;
    const std::size_t equals = line.rfind('=');
    if (equals == std::string_view::npos || equals <= open)
        return std::nullopt;
    std::size_t close = equals;
    if (close > open && line[close - 1] == ' ')
        --close;
    if (close <= open + 1 || line[close - 1] != ')')
        return std::nullopt;
    --close;
    std::optional<std::string> name = NameOf(line.substr(open + 1, close - open - 1), escaped);
    if (!name)
        return std::nullopt;
    return MakeEntry(std::move(*name), *kind, TrimBlanks(line.substr(equals + 1)), true);
}

// "name HEX": the digest is the last word, the name all before it.
std::optional<ChecksumEntry> ParseSfv(std::string_view line, DigestKind kind) {
    line = TrimBlanks(line);
    std::size_t split = line.size();
    while (split > 0 && !IsBlank(line[split - 1]))
        --split;
    std::string_view hex = line.substr(split);
    std::string_view name = TrimBlanks(line.substr(0, split));
    if (split == 0 || name.empty())
        return std::nullopt;
    return MakeEntry(std::string(name), kind, hex, false);
}

std::string_view StripBom(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom))
        bytes.remove_prefix(kBom.size());
    return bytes;
}

std::optional<ChecksumEntry> ParseListLine(std::string_view line,
                                           const ChecksumListFormat& format) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    if (line.empty() || line.front() == '#' || line.front() == ';' || !IsText(line))
        return std::nullopt;
    if (format.sfv)
        return ParseSfv(line, format.kind.value_or(DigestKind{HashRow::CRC, 0}));
    return ParseChecksumLine(line, format.kind);
}

// The lines of a list that hold `name` or `escapedName`, in order, each once
// and without its LF. Only these can name the file, so the rest of a long list
// costs one fast search instead of a parse.
std::vector<std::string_view> LinesHolding(std::string_view text, std::string_view name,
                                           std::string_view escapedName) {
    std::vector<std::size_t> starts;
    for (std::string_view needle : {name, escapedName}) {
        for (std::size_t from = 0; from < text.size();) {
            const void* hit =
                memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
            if (!hit)
                break;
            const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
            const std::size_t lineEnd = text.find('\n', at);
            const std::size_t before = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
            const std::size_t lineStart = before == std::string_view::npos ? 0 : before + 1;
            starts.push_back(lineStart);
            if (lineEnd == std::string_view::npos)
                break;
            from = lineEnd + 1;
        }
        if (escapedName == name)
            break;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<std::string_view> lines;
    lines.reserve(starts.size());
    for (std::size_t start : starts)
        lines.push_back(text.substr(start, text.find('\n', start) - start));
    return lines;
}

bool NamesFile(std::string_view listed, std::string_view ownName) {
    if (listed.starts_with("./"))
        listed.remove_prefix(2);
    return listed == ownName;
}

} // namespace

std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName) {
    for (const ListNamePattern& pattern : kListNames) {
        const std::size_t n = pattern.text.size();
        bool match = false;
        if (pattern.ending)
            match = fileName.size() > n &&
                    EqualsIgnoringAsciiCase(fileName.substr(fileName.size() - n), pattern.text);
        else
            match = fileName.size() >= n &&
                    EqualsIgnoringAsciiCase(fileName.substr(0, n), pattern.text) &&
                    (fileName.size() == n || (fileName[n] == '.' && fileName.size() > n + 1));
        if (match) {
            ChecksumListFormat format;
            format.sfv = pattern.sfv;
            if (!pattern.tag.empty())
                format.kind = DigestKindForTag(pattern.tag);
            return format;
        }
    }
    return std::nullopt;
}

std::optional<ChecksumEntry> ParseChecksumLine(std::string_view line,
                                               std::optional<DigestKind> kind) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // Every tag holds a letter that is no hex digit, so a line that starts
    // with a digest is never taken for a tag.
    if (std::optional<ChecksumEntry> entry = ParseGnu(line, escaped, kind))
        return entry;
    return ParseBsd(line, escaped);
}

std::vector<ChecksumEntry> ParseChecksumList(std::string_view bytes,
                                             const ChecksumListFormat& format) {
    bytes = StripBom(bytes);
    std::vector<ChecksumEntry> entries;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        std::optional<ChecksumEntry> entry = ParseListLine(bytes.substr(0, end), format);
        bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        if (entry)
            entries.push_back(std::move(*entry));
    }
    return entries;
}

bool ChecksumNameNeedsEscape(std::string_view name) {
    return name.find_first_of("\\\n\r") != std::string_view::npos;
}

std::string EscapeChecksumName(std::string_view name) {
    if (!ChecksumNameNeedsEscape(name))
        return std::string(name);
    std::string out;
    out.reserve(name.size() + 8);
    for (char c : name) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::vector<ChecksumEntry> ParseChecksumListFor(std::string_view bytes,
                                                const ChecksumListFormat& format,
                                                std::string_view fileName) {
    std::vector<ChecksumEntry> entries;
    if (fileName.empty())
        return entries;
    bytes = StripBom(bytes);
    for (std::string_view line : LinesHolding(bytes, fileName, EscapeChecksumName(fileName)))
        if (std::optional<ChecksumEntry> entry = ParseListLine(line, format))
            if (NamesFile(entry->name, fileName))
                entries.push_back(std::move(*entry));
    return entries;
}
