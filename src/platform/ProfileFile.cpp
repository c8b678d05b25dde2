#include "platform/ProfileFile.h"

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A settings file holds a few lines; anything this large is not one, and
// reading it whole would only cost memory.
constexpr std::size_t kMaxProfileBytes = std::size_t{1024} * 1024;
constexpr mode_t kNewFileMode = 0600;
constexpr mode_t kNewFolderMode = 0700;

// One line of the file: its text and the line end that followed it ("\r\n",
// "\n", or empty for a last line without one). Joined, they give the file
// back byte for byte.
struct Line {
    std::string text;
    std::string eol;
};

std::vector<Line> SplitLines(const std::string& bytes) {
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t nl = bytes.find('\n', start);
        if (nl == std::string::npos) {
            lines.push_back({bytes.substr(start), ""});
            break;
        }
        std::size_t end = nl;
        bool crlf = end > start && bytes[end - 1] == '\r';
        if (crlf)
            --end;
        lines.push_back({bytes.substr(start, end - start), crlf ? "\r\n" : "\n"});
        start = nl + 1;
    }
    return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
    std::string bytes;
    for (const Line& line : lines)
        bytes += line.text + line.eol;
    return bytes;
}

// The line end new lines get: the one the file already uses, LF for a new file.
std::string LineEndOf(const std::string& bytes) {
    std::size_t nl = bytes.find('\n');
    if (nl != std::string::npos && nl > 0 && bytes[nl - 1] == '\r')
        return "\r\n";
    return "\n";
}

// Gives a last line that has none a line end. A line that ends in CR keeps
// it as text only before CR LF; before a bare LF the CR would join the line
// end and the line would read differently ("[Set\r" would become "[Set").
void EndLine(Line& line, const std::string& eol) {
    if (!line.eol.empty())
        return;
    line.eol = !line.text.empty() && line.text.back() == '\r' ? "\r\n" : eol;
}

// What a line means to the profile functions.
struct LineMeaning {
    enum class Kind { Other, Section, Key } kind = Kind::Other;
    std::string_view name;   // section or key name, trimmed
    std::string_view value;  // key value, trimmed
    std::size_t valueAt = 0; // where the value starts in the line (after '=' and blanks)
};

LineMeaning Interpret(const Line& line, bool firstLine) {
    std::string_view text = line.text;
    // A UTF-8 byte-order mark before the first line is not part of any name.
    if (firstLine && text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    std::string_view trimmed = TrimBlanks(text);
    LineMeaning meaning;
    if (trimmed.empty() || trimmed.front() == ';')
        return meaning;
    if (trimmed.front() == '[') {
        std::string_view inner = trimmed.substr(1);
        std::size_t close = inner.find(']');
        meaning.kind = LineMeaning::Kind::Section;
        meaning.name = TrimBlanks(inner.substr(0, close));
        return meaning;
    }
    std::size_t eq = text.find('=');
    if (eq == std::string_view::npos)
        return meaning;
    meaning.kind = LineMeaning::Kind::Key;
    meaning.name = TrimBlanks(text.substr(0, eq));
    std::size_t valueAt = eq + 1;
    while (valueAt < text.size() && IsBlank(text[valueAt]))
        ++valueAt;
    meaning.value = TrimBlanks(text.substr(valueAt));
    meaning.valueAt = valueAt + (line.text.size() - text.size());
    return meaning;
}

// The lines [begin, end) of the first section of that name; nullopt if absent.
struct SectionRange {
    std::size_t header;
    std::size_t begin;
    std::size_t end;
};

std::optional<SectionRange> FindSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        LineMeaning m = Interpret(lines[i], i == 0);
        if (m.kind != LineMeaning::Kind::Section || !EqualsIgnoringAsciiCase(m.name, section))
            continue;
        std::size_t end = i + 1;
        while (end < lines.size() &&
               Interpret(lines[end], false).kind != LineMeaning::Kind::Section)
            ++end;
        return SectionRange{i, i + 1, end};
    }
    return std::nullopt;
}

// The first line of the section that sets the key (Windows reads and changes
// the first of duplicates).
std::optional<std::size_t> FindKey(const std::vector<Line>& lines, const SectionRange& range,
                                   std::string_view key) {
    for (std::size_t i = range.begin; i < range.end; ++i) {
        LineMeaning m = Interpret(lines[i], i == 0);
        if (m.kind == LineMeaning::Kind::Key && EqualsIgnoringAsciiCase(m.name, key))
            return i;
    }
    return std::nullopt;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::int32_t ParseProfileInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Saturates well above the 32-bit range, so the clamp below decides.
    constexpr std::int64_t kCeiling = std::int64_t{1} << 40;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit;
        if (IsAsciiDigit(c))
            digit = c - '0';
        else if (base == 16 && IsHexDigit(c))
            digit = AsciiLower(c) - 'a' + 10;
        else
            break;
        magnitude = std::min(kCeiling, magnitude * base + digit);
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

bool HasControlCharacter(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

// Names that would not read back as written are refused rather than written.
bool IsWritableSectionName(std::string_view name) {
    return !name.empty() && TrimBlanks(name) == name && name.find(']') == std::string_view::npos &&
           !HasControlCharacter(name);
}

bool IsWritableKey(std::string_view key) {
    return !key.empty() && TrimBlanks(key) == key && key.find('=') == std::string_view::npos &&
           key.front() != '[' && key.front() != ';' && !HasControlCharacter(key);
}

bool IsWritableValue(std::string_view value) {
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

bool IsWritableByUs(const std::string& path, const SmallFile& file) {
    // A file without its owner's write bit is read-only on purpose; even root
    // leaves it alone, as the Windows profile functions would.
    return (file.mode & S_IWUSR) && ::access(path.c_str(), W_OK) == 0;
}

} // namespace

ProfileFile ProfileFile::Read(const std::string& path) {
    ProfileFile profile;
    SmallFile file;
    if (ReadSmallFile(path, kMaxProfileBytes, file) == ReadOutcome::Read) {
        profile.m_read = true;
        profile.m_bytes = std::move(file.bytes);
    }
    return profile;
}

std::int32_t ProfileFile::GetInt(const std::string& section, const std::string& key,
                                 std::int32_t defaultValue, const std::string& path) {
    return Read(path).Int(section, key, defaultValue);
}

std::optional<std::string> ProfileFile::Value(const std::string& section,
                                              const std::string& key) const {
    if (!m_read)
        return std::nullopt;
    std::vector<Line> lines = SplitLines(m_bytes);
    std::optional<SectionRange> range = FindSection(lines, section);
    if (!range)
        return std::nullopt;
    std::optional<std::size_t> at = FindKey(lines, *range, key);
    if (!at)
        return std::nullopt;
    return std::string(Unquote(Interpret(lines[*at], *at == 0).value));
}

std::int32_t ProfileFile::Int(const std::string& section, const std::string& key,
                              std::int32_t defaultValue) const {
    const std::optional<std::string> value = Value(section, key);
    if (!value || value->empty())
        return defaultValue;
    return ParseProfileInt(*value);
}

std::string ProfileFile::String(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    return Value(section, key).value_or(defaultValue);
}

bool ProfileFile::WriteStrings(const std::string& section,
                               const std::map<std::string, std::string>& keyValues,
                               const std::string& path) {
    return WriteStringsInOrder(section, {keyValues.begin(), keyValues.end()}, path);
}

bool ProfileFile::WriteString(const std::string& section, const std::string& key,
                              const std::string& value, const std::string& path) {
    return WriteStringsInOrder(section, {{key, value}}, path);
}

namespace {

// Writes the keys into the file at target (links already followed).
bool WriteProfile(const std::string& section,
                  const std::vector<std::pair<std::string, std::string>>& keyValues,
                  const std::string& target, NewEntryOwner* newOwner) {
    if (!MakeFolders(ParentFolder(target), kNewFolderMode, newOwner))
        return false;

    SmallFile old;
    ReadOutcome outcome = ReadSmallFile(target, kMaxProfileBytes, old);
    // Never replace what we could not read in full: it would be lost.
    if (outcome == ReadOutcome::Unusable || outcome == ReadOutcome::TooLarge)
        return false;
    const bool existed = outcome == ReadOutcome::Read;
    if (existed && !IsWritableByUs(target, old))
        return false;

    std::vector<Line> lines = SplitLines(old.bytes);
    const std::string eol = LineEndOf(old.bytes);
    std::optional<SectionRange> range = FindSection(lines, section);
    if (!range) {
        if (!lines.empty())
            EndLine(lines.back(), eol);
        lines.push_back({"[" + section + "]", eol});
        range = SectionRange{lines.size() - 1, lines.size(), lines.size()};
    }

    for (const auto& [key, value] : keyValues) {
        if (std::optional<std::size_t> at = FindKey(lines, *range, key)) {
            Line& line = lines[*at];
            line.text = line.text.substr(0, Interpret(line, *at == 0).valueAt) + value;
            continue;
        }
        // A new key goes after the section's last non-blank line, so blank
        // lines that separate it from the next section stay where they are.
        std::size_t insertAt = range->end;
        while (insertAt > range->begin && TrimBlanks(lines[insertAt - 1].text).empty())
            --insertAt;
        EndLine(lines[insertAt - 1], eol);
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt),
                     Line{std::string(key).append("=").append(value), eol});
        ++range->end;
    }

    std::string bytes = JoinLines(lines);
    if (existed && bytes == old.bytes)
        return true;
    if (ReplaceFileAtomically(target, bytes, existed ? old.mode : kNewFileMode,
                              existed ? &old : nullptr, newOwner))
        return true;
    // A file we may write in a folder that takes no new file (a portable
    // Set.ini in a shared program folder): no temporary file can be made
    // beside it, so it is rewritten in place rather than never saved.
    return existed && !CanCreateFilesIn(ParentFolder(target)) &&
           RewriteFileInPlace(target, bytes, old);
}

} // namespace

bool ProfileFile::WriteStringsInOrder(
    const std::string& section, const std::vector<std::pair<std::string, std::string>>& keyValues,
    const std::string& path, bool* ownerRefused) {
    if (!IsWritableSectionName(section))
        return false;
    for (const auto& [key, value] : keyValues)
        if (!IsWritableKey(key) || !IsWritableValue(value))
            return false;

    // Write through a symbolic link, so links kept by dotfile managers survive.
    const std::string target = FinalLinkTarget(path);
    if (target.empty())
        return false;
    std::optional<NewEntryOwner> owner = OwnerForNewEntries(ParentFolder(target));
    NewEntryOwner* newOwner = owner ? &*owner : nullptr;
    const bool written = WriteProfile(section, keyValues, target, newOwner);
    if (ownerRefused)
        *ownerRefused = newOwner && newOwner->refused;
    return written;
}
