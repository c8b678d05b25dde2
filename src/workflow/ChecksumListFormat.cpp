/*
 * Decides from a file name alone whether it is a checksum list, and which algorithm and target
 * file the name implies. ChecksumListFormatOf tries the forms from the most specific to the
 * loosest: first an extension that names an algorithm, then a name holding "sum", then a bare
 * algorithm in capitals. The helpers cut candidate words out of the name and pass them to
 * DigestKindForTag, so an algorithm counts only if that lookup knows it. Nothing is opened and no
 * state is kept.
 */
#include "workflow/ChecksumListFormat.h"

#include "platform/AsciiText.h"

#include <algorithm>
#include <string>

namespace {

// No tag is longer; see DigestKindForTag.
constexpr std::size_t kMaxTag = 16;

std::size_t FindIgnoringCase(std::string_view text, std::string_view word, std::size_t from = 0) {
    // Adding the word's length to the position, rather than subtracting it from the text's, keeps
    // a text shorter than the word from wrapping around; the loop then does not run.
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
    // Going from the farthest start inwards makes the longest tag win, so "sha3-256" is tried
    // before "256". In "terraform_1.6.0_SHA256SUMS" `end` is 22 and the search begins at 6;
    // "1.6.0_SHA256" fails before "SHA256" at 16 is found.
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
    // The end moves backwards for the same reason. In "CHECKSUM.SHA256-FreeBSD-14.0" `start` is 9,
    // and "SHA256-FreeBSD" is tried and refused before "SHA256".
    const std::size_t last = std::min(name.size(), start + kMaxTag);
    for (std::size_t end = last; end > start; --end)
        if (end == name.size() || !IsAsciiAlnum(name[end]))
            if (std::optional<DigestKind> algorithm =
                    DigestKindForTag(name.substr(start, end - start)))
                return algorithm;
    return std::nullopt;
}

// ".sha256", ".sha256sum", ".b2", ".md5sum", ".sha3-256", ...
std::optional<DigestKind> AlgorithmOfExtension(std::string_view extension) {
    if (extension.size() > 3 &&
        EqualsIgnoringAsciiCase(extension.substr(extension.size() - 3), "sum"))
        extension.remove_suffix(3);
    return DigestKindForTag(extension);
}

ChecksumListFormat OneFile(std::optional<DigestKind> algorithm, std::string_view stem) {
    return {false, algorithm, std::string(stem)};
}

// NAME.<alg>, NAME.<alg>sum, NAME.<alg>.txt, NAME.DIGESTS and *.sfv.
std::optional<ChecksumListFormat> OneFileList(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A name such as ".sha256" has nothing before its dot. It must not become a one-file list,
    // because an empty stem marks a list for many files.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    const std::string_view extension = name.substr(dot + 1);
    const std::string_view stem = name.substr(0, dot);
    // The stem stays empty although the name has one: the lines of an .sfv list name their files
    // themselves.
    if (EqualsIgnoringAsciiCase(extension, "sfv"))
        return ChecksumListFormat{true, kCrc32Kind, {}};
    if (EqualsIgnoringAsciiCase(extension, "digests"))
        return OneFile(std::nullopt, stem);
    if (std::optional<DigestKind> algorithm = AlgorithmOfExtension(extension))
        return OneFile(algorithm, stem);
    if (EqualsIgnoringAsciiCase(extension, "txt")) {
        // "x.iso.sha256.txt" gives the inner extension "sha256" and the stem "x.iso".
        // "sha256sum.txt" has no inner dot, so it falls through to the many-file names.
        const std::size_t inner = stem.rfind('.');
        if (inner != std::string_view::npos && inner > 0)
            if (std::optional<DigestKind> algorithm = AlgorithmOfExtension(stem.substr(inner + 1)))
                return OneFile(algorithm, stem.substr(0, inner));
    }
    return std::nullopt;
}

// The algorithm a many-file list's name gives, if any.
std::optional<DigestKind> AlgorithmOfListName(std::string_view name) {
    // "<tag>sum" or "<tag>sums" as a word: SHA256SUMS, b2sums.txt, sha256sum.txt.
    for (std::size_t at = FindIgnoringCase(name, "sum"); at != std::string_view::npos;
         at = FindIgnoringCase(name, "sum", at + 1)) {
        std::size_t after = at + 3;
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        // The word must end here, so the "sum" in "summary" is passed over and the search goes on
        // to a later one.
        if (after == name.size() || !IsAsciiAlnum(name[after]))
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at))
                return algorithm;
    }
    // SHASUMS256.txt: the digits after SHASUMS.
    if (const std::size_t at = FindIgnoringCase(name, "shasums"); at != std::string_view::npos) {
        // The loop above refuses "SHASUMS256" because a digit follows the "S". Here the digits
        // from 7 to 10 are put after "SHA" to look up "SHA256".
        std::size_t end = at + 7;
        while (end < name.size() && IsAsciiDigit(name[end]))
            ++end;
        if (end > at + 7)
            if (std::optional<DigestKind> algorithm =
                    DigestKindForTag("SHA" + std::string(name.substr(at + 7, end - at - 7))))
                return algorithm;
    }
    // CHECKSUM.SHA256-FreeBSD-…, sha256_checksums.txt.
    for (std::size_t at = FindIgnoringCase(name, "checksum"); at != std::string_view::npos;
         at = FindIgnoringCase(name, "checksum", at + 1)) {
        std::size_t after = at + 8;
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        // A tag after the word wins over one before it. "sha256_checksums.txt" first tries "txt",
        // which is no tag, then the "sha256" that ends at the separator.
        if (after < name.size() && IsSeparator(name[after]))
            if (std::optional<DigestKind> algorithm = TagStartingAt(name, after + 1))
                return algorithm;
        if (at > 0 && IsSeparator(name[at - 1]))
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at - 1))
                return algorithm;
    }
    return std::nullopt;
}

bool IsCapitalsWord(std::string_view word) {
    // A name that starts with a dot gives an empty word here.
    if (word.empty())
        return false;
    for (char c : word)
        if (!((c >= 'A' && c <= 'Z') || IsAsciiDigit(c) || c == '-' || c == '_'))
            return false;
    return true;
}

} // namespace

std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName) {
    // This has to come first: "checksums.zip.sha256" is a list for "checksums.zip", though its
    // name also holds "checksum".
    if (std::optional<ChecksumListFormat> format = OneFileList(fileName))
        return format;
    if (FindIgnoringCase(fileName, "sum") != std::string_view::npos) {
        std::optional<DigestKind> algorithm = AlgorithmOfListName(fileName);
        // "sum" alone is too common to count, so "summary.txt" is no list by this test. "CHECKSUM"
        // is one even without an algorithm, which then stays unset.
        if (algorithm || FindIgnoringCase(fileName, "sums") != std::string_view::npos ||
            FindIgnoringCase(fileName, "checksum") != std::string_view::npos)
            return ChecksumListFormat{false, algorithm, {}};
    }
    // OpenBSD names its lists after the algorithm: SHA256, SHA256.sig.
    const std::string_view word = fileName.substr(0, fileName.find('.'));
    if (IsCapitalsWord(word))
        if (std::optional<DigestKind> algorithm = DigestKindForTag(word))
            return ChecksumListFormat{false, algorithm, {}};
    return std::nullopt;
}
