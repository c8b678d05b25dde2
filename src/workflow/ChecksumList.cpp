#include "workflow/ChecksumList.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// What names the algorithm of a line that has no tag.
struct Implied {
    std::optional<DigestKind> algorithm;
    // An algorithm outside our set that a group header or the list's name
    // names ("WHIRLPOOL", "BLAKE3"); empty for none.
    std::string unsupported;
};

// Lines of a one-file list that name standard input stand for its file:
// "HEX  -" (sha256sum < x), "SHA2-256(stdin)= HEX" (openssl dgst < x).
bool NamesStandardInput(std::string_view name) {
    return name == "-" || name == "stdin";
}

bool IsTagChar(char c) {
    return IsAsciiAlnum(c) || c == '-' || c == '_' || c == '/';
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

// The algorithms a digest of this length may be of: the named one if it has
// that length, else all of the length.
std::vector<DigestKind> CandidatesOf(std::optional<DigestKind> named, std::size_t hexLength) {
    if (named) {
        if (DigestKindHexLength(*named) == hexLength)
            return {*named};
        return {};
    }
    return DigestKindsOfHexLength(hexLength);
}

// No algorithm's digest is shorter than a CRC's or of half bytes.
bool MayBeDigestOfAnyAlgorithm(std::size_t hexLength) {
    return hexLength >= 8 && hexLength % 2 == 0;
}

// What the line's own tag names: one of ours, or one the table lacks, or
// (both empty) nothing.
struct LineTag {
    std::optional<DigestKind> algorithm;
    std::string_view unsupported;
};

// The digest in upper case, when it is hex and some candidate fits it, or it
// is of an algorithm the table lacks. The line's own tag comes first, then
// its group or list.
std::optional<ChecksumEntry> MakeEntry(std::string name, const LineTag& tag, const Implied& implied,
                                       std::string_view hex, bool tagged) {
    if (name.empty() || hex.empty() || HexRun(hex) != hex.size())
        return std::nullopt;
    std::optional<DigestKind> named = tag.algorithm;
    std::string unsupported(tag.unsupported);
    if (!named && unsupported.empty()) {
        named = implied.algorithm;
        unsupported = implied.unsupported;
    }
    std::vector<DigestKind> candidates;
    if (!unsupported.empty()) {
        if (!MayBeDigestOfAnyAlgorithm(hex.size()))
            return std::nullopt;
    } else {
        candidates = CandidatesOf(named, hex.size());
        if (candidates.empty())
            return std::nullopt;
    }
    ChecksumEntry entry{std::move(name), std::move(candidates), std::string(hex), tagged,
                        std::move(unsupported)};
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
std::optional<ChecksumEntry> ParseGnu(std::string_view line, bool escaped, const Implied& implied) {
    const std::size_t digits = HexRun(line);
    if (digits == 0 || digits >= line.size() || line[digits] != ' ')
        return std::nullopt;
    std::string_view written = line.substr(digits + 1);
    if (!written.empty() && (written.front() == ' ' || written.front() == '*'))
        written.remove_prefix(1);
    std::optional<std::string> name = NameOf(written, escaped);
    if (!name)
        return std::nullopt;
    return MakeEntry(std::move(*name), {}, implied, line.substr(0, digits), false);
}

// "TAG (name) = HEX", "TAG(name)= HEX" (openssl) or "TAG  (name) = HEX"
// (rhash pads the tag); "(name)= HEX" without a tag, as OpenSSL 1.1 writes
// for standard input. The name runs to the last ')' before the last '=', so
// names holding ") = " still read right.
std::optional<ChecksumEntry> ParseBsd(std::string_view line, bool escaped, const Implied& implied) {
    std::size_t tagEnd = 0;
    while (tagEnd < line.size() && IsTagChar(line[tagEnd]))
        ++tagEnd;
    LineTag named;
    if (tagEnd > 0) {
        const std::string_view tag = line.substr(0, tagEnd);
        named.algorithm = DigestKindForTag(tag);
        if (!named.algorithm)
            named.unsupported = UnsupportedAlgorithmForTag(tag).value_or(std::string_view());
        if (!named.algorithm && named.unsupported.empty())
            return std::nullopt;
    }
    std::size_t open = tagEnd;
    while (open < line.size() && line[open] == ' ')
        ++open;
    if (open >= line.size() || line[open] != '(' || (tagEnd == 0 && open > 0))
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
    return MakeEntry(std::move(*name), named, implied, TrimBlanks(line.substr(equals + 1)),
                     tagEnd > 0);
}

// "name HEX": the digest is the last word, the name all before it.
std::optional<ChecksumEntry> ParseSfv(std::string_view line) {
    line = TrimBlanks(line);
    std::size_t split = line.size();
    while (split > 0 && !IsBlank(line[split - 1]))
        --split;
    std::string_view hex = line.substr(split);
    std::string_view name = TrimBlanks(line.substr(0, split));
    if (split == 0 || name.empty())
        return std::nullopt;
    return MakeEntry(std::string(name), {kCrc32Kind, {}}, {}, hex, false);
}

std::optional<ChecksumEntry> ParseLine(std::string_view line, const Implied& implied) {
    const bool escaped = !line.empty() && line.front() == '\\';
    if (escaped)
        line.remove_prefix(1);
    // Every tag holds a letter that is no hex digit, so a line that starts
    // with a digest is never taken for a tag.
    if (std::optional<ChecksumEntry> entry = ParseGnu(line, escaped, implied))
        return entry;
    return ParseBsd(line, escaped, implied);
}

std::string_view StripBom(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (bytes.starts_with(kBom))
        bytes.remove_prefix(kBom.size());
    return bytes;
}

std::size_t LineEnd(std::string_view text, std::size_t start) {
    const std::size_t end = text.find('\n', start);
    return end == std::string_view::npos ? text.size() : end;
}

std::size_t NextLine(std::string_view text, std::size_t start) {
    return std::min(text.size(), LineEnd(text, start) + 1);
}

// The line without its line end and trailing blanks.
std::string_view TrimmedLine(std::string_view text, std::size_t start) {
    std::string_view line = text.substr(start, LineEnd(text, start) - start);
    while (!line.empty() && (line.back() == '\r' || IsBlank(line.back())))
        line.remove_suffix(1);
    return line;
}

std::size_t Find(std::string_view text, std::string_view needle, std::size_t from) {
    if (from >= text.size())
        return std::string_view::npos;
    const void* hit = memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - text.data())
               : std::string_view::npos;
}

// The first line from `from` on that starts with `needle`.
std::size_t FindLineStarting(std::string_view text, std::string_view needle, std::size_t from) {
    for (std::size_t at = Find(text, needle, from); at != std::string_view::npos;
         at = Find(text, needle, at + 1))
        if (at == 0 || text[at - 1] == '\n')
            return at;
    return std::string_view::npos;
}

// Where a list's lines are PGP armour or signed text, and which group header
// stands above each line. Found with a few fast searches, so that looking up
// one name stays cheap; the whole parse and the lookup both ask it.
class ListLayout {
public:
    // Unsigned: a line of a clear-signed list outside its signed text.
    enum class Role { Plain, Signed, Skipped, Unsigned };

    explicit ListLayout(std::string_view text) {
        FindArmour(text);
        FindGroups(text);
    }

    // In a clear-signed list only the signed text counts: lines before its
    // armour, after its signature or in a second message are anybody's.
    Role RoleAt(std::size_t offset) const {
        const Role role = Last(m_roles, offset).value_or(Role::Plain);
        return m_clearSigned && role == Role::Plain ? Role::Unsigned : role;
    }
    std::optional<Implied> GroupAt(std::size_t offset) const { return Last(m_groups, offset); }

private:
    template <typename T>
    static std::optional<T> Last(const std::vector<std::pair<std::size_t, T>>& marks,
                                 std::size_t offset) {
        auto it =
            std::upper_bound(marks.begin(), marks.end(), offset,
                             [](std::size_t at, const auto& mark) { return at < mark.first; });
        if (it == marks.begin())
            return std::nullopt;
        return std::prev(it)->second;
    }

    void FindArmour(std::string_view text) {
        constexpr std::string_view kSigned = "-----BEGIN PGP SIGNED MESSAGE-----";
        constexpr std::string_view kSignature = "-----BEGIN PGP SIGNATURE-----";
        constexpr std::string_view kEnd = "-----END PGP SIGNATURE-----";
        Role current = Role::Plain;
        std::size_t at = 0;
        while ((at = FindLineStarting(text, "-----", at)) != std::string_view::npos) {
            const std::string_view line = TrimmedLine(text, at);
            m_roles.push_back({at, Role::Skipped});
            if (line == kSigned) {
                // Armour headers ("Hash: SHA256") end at the first empty line.
                std::size_t header = NextLine(text, at);
                while (header < text.size() && !TrimmedLine(text, header).empty())
                    header = NextLine(text, header);
                // A list that opens a signed message holds no plain lines,
                // even when the message is cut short.
                const bool first = !m_clearSigned;
                m_clearSigned = true;
                if (header >= text.size())
                    return;
                at = NextLine(text, header);
                current = first ? Role::Signed : Role::Unsigned;
            } else if (line == kSignature) {
                std::size_t end = FindLineStarting(text, kEnd, at + 1);
                while (end != std::string_view::npos && TrimmedLine(text, end) != kEnd)
                    end = FindLineStarting(text, kEnd, end + 1);
                if (end == std::string_view::npos)
                    return;
                at = NextLine(text, end);
                current = Role::Plain;
            } else {
                at = NextLine(text, at);
            }
            m_roles.push_back({at, current});
        }
    }

    // "# BLAKE2B HASH" heads the lines of one algorithm.
    void FindGroups(std::string_view text) {
        for (std::size_t hit = Find(text, "HASH", 0); hit != std::string_view::npos;) {
            const std::size_t before =
                hit == 0 ? std::string_view::npos : text.rfind('\n', hit - 1);
            const std::size_t start = before == std::string_view::npos ? 0 : before + 1;
            std::string_view line = TrimBlanks(TrimmedLine(text, start));
            if (line.starts_with('#') && line.ends_with(" HASH") &&
                (RoleAt(start) == Role::Plain || RoleAt(start) == Role::Signed)) {
                const std::string_view tag =
                    TrimBlanks(line.substr(1, line.size() - std::string_view(" HASH").size() - 1));
                if (!tag.empty() && std::none_of(tag.begin(), tag.end(), IsBlank)) {
                    // A group of an algorithm outside our set is said as
                    // what its header names, known to us by name or not.
                    const std::optional<DigestKind> algorithm = DigestKindForTag(tag);
                    std::string unsupported;
                    if (!algorithm)
                        unsupported =
                            UnsupportedAlgorithmForTag(tag).value_or(std::string_view(tag));
                    m_groups.push_back({start, Implied{algorithm, std::move(unsupported)}});
                }
            }
            hit = Find(text, "HASH", NextLine(text, start));
        }
    }

    std::vector<std::pair<std::size_t, Role>> m_roles;
    bool m_clearSigned = false;
    std::vector<std::pair<std::size_t, Implied>> m_groups;
};

// The entry of a line that is no comment, armour or unsigned text.
std::optional<ChecksumEntry> ParseListEntry(std::string_view line, std::size_t start,
                                            const ChecksumListFormat& format,
                                            const ListLayout& layout) {
    if (format.sfv)
        return ParseSfv(line);
    const Implied implied =
        layout.GroupAt(start).value_or(Implied{format.algorithm, format.unsupported});
    if (!format.stem.empty()) {
        const std::string_view bare = TrimBlanks(line);
        if (HexRun(bare) == bare.size())
            return MakeEntry(format.stem, {}, implied, bare, false);
    }
    std::optional<ChecksumEntry> entry = ParseLine(line, implied);
    if (entry && !format.stem.empty() && NamesStandardInput(entry->name))
        entry->name = format.stem;
    return entry;
}

// What a line that gave no entry was, for the counts.
enum class Passed { Nothing, Unsigned, Unusable };

// The entry of the line at [start, end) of `text`, which has no BOM.
std::optional<ChecksumEntry> ParseListLine(std::string_view text, std::size_t start,
                                           std::size_t end, const ChecksumListFormat& format,
                                           const ListLayout& layout, Passed* passed = nullptr) {
    Passed ignored = Passed::Nothing;
    Passed& why = passed ? *passed : ignored;
    why = Passed::Nothing;
    const ListLayout::Role role = layout.RoleAt(start);
    if (role == ListLayout::Role::Skipped)
        return std::nullopt;
    std::string_view line = text.substr(start, end - start);
    if (role == ListLayout::Role::Signed && line.starts_with("- "))
        line.remove_prefix(2);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    while (!line.empty() && IsBlank(line.front()))
        line.remove_prefix(1);
    if (TrimBlanks(line).empty() || line.front() == '#' || line.front() == ';')
        return std::nullopt;
    if (role == ListLayout::Role::Unsigned) {
        why = Passed::Unsigned;
        return std::nullopt;
    }
    why = Passed::Unusable;
    if (!IsText(line))
        return std::nullopt;
    std::optional<ChecksumEntry> entry = ParseListEntry(line, start, format, layout);
    if (entry)
        why = Passed::Nothing;
    return entry;
}

// "name: DDAF35A1 93617ABA ..." as gpg --print-md writes it, the digest in
// groups over several lines, as some projects ship one-file lists; only the
// list's own NAME, and nothing else in the list.
std::optional<ChecksumEntry> ParsePrintMd(std::string_view text, const ChecksumListFormat& format) {
    if (format.stem.empty() || !text.starts_with(format.stem))
        return std::nullopt;
    std::string_view rest = text.substr(format.stem.size());
    if (rest.size() < 2 || rest[0] != ':' || !IsBlank(rest[1]))
        return std::nullopt;
    std::string hex;
    for (char c : rest.substr(1)) {
        if (IsHexDigit(c))
            hex += c;
        else if (!IsBlank(c) && c != '\r' && c != '\n')
            return std::nullopt;
    }
    return MakeEntry(format.stem, {}, Implied{format.algorithm, format.unsupported}, hex, false);
}

// The starts of the lines of a list that hold `name` or `escapedName`, in
// order, each once. Only these can name the file, so the rest of a long list
// costs one fast search instead of a parse.
std::vector<std::size_t> LinesHolding(std::string_view text, std::string_view name,
                                      std::string_view escapedName) {
    std::vector<std::size_t> starts;
    for (std::string_view needle : {name, escapedName}) {
        for (std::size_t at = Find(text, needle, 0); at != std::string_view::npos;) {
            const std::size_t before = at == 0 ? std::string_view::npos : text.rfind('\n', at - 1);
            starts.push_back(before == std::string_view::npos ? 0 : before + 1);
            at = Find(text, needle, NextLine(text, at));
        }
        if (escapedName == name)
            break;
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    return starts;
}

bool NamesFile(std::string_view listed, std::string_view ownName) {
    return ListedFileName(listed) == ownName;
}

} // namespace

std::string_view ListedFileName(std::string_view listed) {
    if (listed.starts_with("./"))
        listed.remove_prefix(2);
    return listed;
}

std::optional<ChecksumEntry> ParseChecksumLine(std::string_view line,
                                               std::optional<DigestKind> algorithm) {
    return ParseLine(line, Implied{algorithm, {}});
}

std::vector<ChecksumEntry>
ParseChecksumList(std::string_view bytes, const ChecksumListFormat& format, PassedLines* passed) {
    const std::string_view text = StripBom(bytes);
    if (std::optional<ChecksumEntry> entry = ParsePrintMd(text, format))
        return {std::move(*entry)};
    const ListLayout layout(text);
    std::vector<ChecksumEntry> entries;
    for (std::size_t start = 0; start < text.size(); start = NextLine(text, start)) {
        Passed why = Passed::Nothing;
        if (std::optional<ChecksumEntry> entry =
                ParseListLine(text, start, LineEnd(text, start), format, layout, &why))
            entries.push_back(std::move(*entry));
        else if (passed && why == Passed::Unusable)
            ++passed->unusable;
        else if (passed && why == Passed::Unsigned)
            ++passed->outsideSignature;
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
    // A one-file list's bare digests do not hold the name; such lists are
    // small, so it is read whole.
    if (!format.stem.empty() && format.stem == fileName) {
        for (ChecksumEntry& entry : ParseChecksumList(bytes, format))
            if (NamesFile(entry.name, fileName))
                entries.push_back(std::move(entry));
        return entries;
    }
    const std::string_view text = StripBom(bytes);
    const ListLayout layout(text);
    for (std::size_t start : LinesHolding(text, fileName, EscapeChecksumName(fileName)))
        if (std::optional<ChecksumEntry> entry =
                ParseListLine(text, start, LineEnd(text, start), format, layout))
            if (NamesFile(entry->name, fileName))
                entries.push_back(std::move(*entry));
    return entries;
}
