#include "workflow/ChecksumListFormat.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <string>

namespace {

// No tag is longer; see DigestKindForTag.
constexpr std::size_t kMaxTag = 16;

std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from = 0) {
    for (std::size_t at = from; at + word.size() <= text.size(); ++at)
        if (EqualsIgnoringAsciiCase(text.substr(at, word.size()), word))
            return at;
    return std::string_view::npos;
}

bool IsSeparator(char c) {
    return c == '.' || c == '-' || c == '_';
}

// The longest tag that ends at `end` and starts a word.
std::optional<DigestKind> TagEndingAt(std::string_view name, std::size_t end) {
    const std::size_t first = end > kMaxTag ? end - kMaxTag : 0;
    for (std::size_t start = first; start < end; ++start)
        if (start == 0 || !IsAsciiAlnum(name[start - 1]))
            if (std::optional<DigestKind> algorithm =
                    DigestKindForTag(name.substr(start, end - start)))
                return algorithm;
    return std::nullopt;
}

// The longest tag that starts at `start` and ends a word.
std::optional<DigestKind> TagStartingAt(std::string_view name, std::size_t start) {
    const std::size_t last = std::min(name.size(), start + kMaxTag);
    for (std::size_t end = last; end > start; --end)
        if (end == name.size() || !IsAsciiAlnum(name[end]))
            if (std::optional<DigestKind> algorithm =
                    DigestKindForTag(name.substr(start, end - start)))
                return algorithm;
    return std::nullopt;
}

// What a name says of its algorithm: one of ours, one the table lacks, or
// nothing.
struct NamedAlgorithm {
    std::optional<DigestKind> algorithm;
    std::string unsupported;

    explicit operator bool() const { return algorithm || !unsupported.empty(); }
};

NamedAlgorithm Named(std::optional<DigestKind> algorithm) {
    return {algorithm, {}};
}

// A tag of ours, else one the table lacks by name.
NamedAlgorithm KnownTag(std::string_view tag) {
    if (std::optional<DigestKind> algorithm = DigestKindForTag(tag))
        return Named(algorithm);
    if (std::optional<std::string_view> shown = UnsupportedAlgorithmForTag(tag))
        return {std::nullopt, std::string(*shown)};
    return {};
}

// Whether some tag of ours begins with this one: "SHA3" or "BLAKE2" before
// "SUMS" may stand for any of several of our algorithms, whose lengths then
// decide.
bool BeginsSomeTag(std::string_view tag) {
    const std::string key = DigestTagKey(tag);
    for (const DigestAlgorithm& algorithm : DigestTable()) {
        if (DigestTagKey(algorithm.name).starts_with(key))
            return true;
        std::string_view spellings = algorithm.spellings;
        while (!spellings.empty()) {
            const std::size_t blank = spellings.find(' ');
            if (spellings.substr(0, blank).starts_with(key))
                return true;
            spellings =
                blank == std::string_view::npos ? std::string_view() : spellings.substr(blank + 1);
        }
    }
    return false;
}

// The word right before "sum"/"sums" when it names an algorithm the table
// lacks: one we know by name (B3SUMS, ripemd160sum.txt), or any word of
// letters with a digit that begins no tag of ours (MD6SUMS, XXH3SUMS), as
// tools name lists after their algorithm.
std::string UnsupportedWordEndingAt(std::string_view name, std::size_t end) {
    std::size_t start = end;
    while (start > 0 && IsAsciiAlnum(name[start - 1]) && end - start < kMaxTag)
        --start;
    if (start == end || (start > 0 && IsAsciiAlnum(name[start - 1])))
        return {};
    const std::string_view word = name.substr(start, end - start);
    if (std::optional<std::string_view> shown = UnsupportedAlgorithmForTag(word))
        return std::string(*shown);
    const bool hasDigit = std::any_of(word.begin(), word.end(), IsAsciiDigit);
    const bool hasLetter =
        std::any_of(word.begin(), word.end(), [](char c) { return !IsAsciiDigit(c); });
    if (!hasDigit || !hasLetter || IsAsciiDigit(word.front()) || BeginsSomeTag(word))
        return {};
    std::string shown(word);
    for (char& c : shown)
        c = AsciiUpper(c);
    return shown;
}

// ".sha256", ".sha256sum", ".b2", ".md5sum", ".sha3-256", ".b3", ...
NamedAlgorithm AlgorithmOfExtension(std::string_view extension) {
    if (extension.size() > 3 &&
        EqualsIgnoringAsciiCase(extension.substr(extension.size() - 3), "sum"))
        extension.remove_suffix(3);
    return KnownTag(extension);
}

ChecksumListFormat OneFile(const NamedAlgorithm& named, std::string_view stem) {
    return {false, named.algorithm, std::string(stem), named.unsupported};
}

// NAME.<alg>, NAME.<alg>sum, NAME.<alg>.txt, NAME.DIGESTS and *.sfv.
std::optional<ChecksumListFormat> OneFileList(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    const std::string_view extension = name.substr(dot + 1);
    const std::string_view stem = name.substr(0, dot);
    if (EqualsIgnoringAsciiCase(extension, "sfv"))
        return ChecksumListFormat{true, kCrc32Kind, {}, {}};
    if (EqualsIgnoringAsciiCase(extension, "digests"))
        return OneFile({}, stem);
    if (const NamedAlgorithm named = AlgorithmOfExtension(extension))
        return OneFile(named, stem);
    if (EqualsIgnoringAsciiCase(extension, "txt")) {
        const std::size_t inner = stem.rfind('.');
        if (inner != std::string_view::npos && inner > 0)
            if (const NamedAlgorithm named = AlgorithmOfExtension(stem.substr(inner + 1)))
                return OneFile(named, stem.substr(0, inner));
    }
    return std::nullopt;
}

// The algorithm a many-file list's name gives, if any.
NamedAlgorithm AlgorithmOfListName(std::string_view name) {
    // "<tag>sum" or "<tag>sums" as a word: SHA256SUMS, b2sums.txt, sha256sum.txt;
    // B3SUMS and other algorithms the table lacks.
    for (std::size_t at = FindIgnoringCase(name, "sum"); at != std::string_view::npos;
         at = FindIgnoringCase(name, "sum", at + 1)) {
        std::size_t after = at + 3;
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        if (after == name.size() || !IsAsciiAlnum(name[after])) {
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at))
                return Named(algorithm);
            if (std::string unsupported = UnsupportedWordEndingAt(name, at); !unsupported.empty())
                return {std::nullopt, std::move(unsupported)};
        }
    }
    // SHASUMS256.txt: the digits after SHASUMS.
    if (const std::size_t at = FindIgnoringCase(name, "shasums"); at != std::string_view::npos) {
        std::size_t end = at + 7;
        while (end < name.size() && IsAsciiDigit(name[end]))
            ++end;
        if (end > at + 7)
            if (std::optional<DigestKind> algorithm =
                    DigestKindForTag("SHA" + std::string(name.substr(at + 7, end - at - 7))))
                return Named(algorithm);
    }
    // CHECKSUM.SHA256-FreeBSD-…, sha256_checksums.txt.
    for (std::size_t at = FindIgnoringCase(name, "checksum"); at != std::string_view::npos;
         at = FindIgnoringCase(name, "checksum", at + 1)) {
        std::size_t after = at + 8;
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        if (after < name.size() && IsSeparator(name[after]))
            if (std::optional<DigestKind> algorithm = TagStartingAt(name, after + 1))
                return Named(algorithm);
        if (at > 0 && IsSeparator(name[at - 1]))
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at - 1))
                return Named(algorithm);
    }
    return {};
}

bool IsCapitalsWord(std::string_view word) {
    if (word.empty())
        return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || IsAsciiDigit(c) || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName) {
    if (std::optional<ChecksumListFormat> format = OneFileList(fileName))
        return format;
    if (FindIgnoringCase(fileName, "sum") != std::string_view::npos) {
        NamedAlgorithm named = AlgorithmOfListName(fileName);
        if (named || FindIgnoringCase(fileName, "sums") != std::string_view::npos ||
            FindIgnoringCase(fileName, "checksum") != std::string_view::npos)
            return ChecksumListFormat{false, named.algorithm, {}, std::move(named.unsupported)};
    }
    // OpenBSD names its lists after the algorithm: SHA256, SHA256.sig.
    const std::string_view word = fileName.substr(0, fileName.find('.'));
    if (IsCapitalsWord(word))
        if (std::optional<DigestKind> algorithm = DigestKindForTag(word))
            return ChecksumListFormat{false, algorithm, {}, {}};
    return std::nullopt;
}
