#include "workflow/ChecksumListFormat.h"

#include "engines/ChecksumListNames.h"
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
    const auto begins = [&](std::string_view spelling) { return spelling.starts_with(key); };
    for (const DigestAlgorithm& algorithm : DigestTable())
        if (begins(DigestTagKey(algorithm.name)) || AnySpelling(algorithm.spellings, begins))
            return true;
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

// ".sha256", ".sha256sum", ".b2", ".md5sum", ".sha3-256", ".b3", ...: a
// tag, the form's word after it or not.
NamedAlgorithm AlgorithmOfExtension(std::string_view extension, std::string_view word) {
    if (extension.size() > word.size() &&
        EqualsIgnoringAsciiCase(extension.substr(extension.size() - word.size()), word))
        extension.remove_suffix(word.size());
    return KnownTag(extension);
}

// A tag right before `word` (or the word and an 'S') that ends a word:
// SHA256SUMS, b2sums.txt, sha256sum.txt; B3SUMS and other algorithms the
// table lacks.
NamedAlgorithm TagBefore(std::string_view name, std::string_view word) {
    for (std::size_t at = FindIgnoringCase(name, word); at != std::string_view::npos;
         at = FindIgnoringCase(name, word, at + 1)) {
        std::size_t after = at + word.size();
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        if (after == name.size() || !IsAsciiAlnum(name[after])) {
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at))
                return Named(algorithm);
            if (std::string unsupported = UnsupportedWordEndingAt(name, at); !unsupported.empty())
                return {std::nullopt, std::move(unsupported)};
        }
    }
    return {};
}

// SHASUMS256.txt: the digits after SHASUMS.
std::optional<DigestKind> TagAfterShasums(std::string_view name) {
    constexpr std::string_view kWord = "shasums";
    const std::size_t at = FindIgnoringCase(name, kWord);
    if (at == std::string_view::npos)
        return std::nullopt;
    const std::size_t digits = at + kWord.size();
    std::size_t end = digits;
    while (end < name.size() && IsAsciiDigit(name[end]))
        ++end;
    if (end == digits)
        return std::nullopt;
    return DigestKindForTag("SHA" + std::string(name.substr(digits, end - digits)));
}

// CHECKSUM.SHA256-FreeBSD-…, sha256_checksums.txt: a tag a separator away
// from "checksum" or "checksums", after it or before it.
std::optional<DigestKind> TagBesideChecksum(std::string_view name) {
    constexpr std::string_view kWord = "checksum";
    for (std::size_t at = FindIgnoringCase(name, kWord); at != std::string_view::npos;
         at = FindIgnoringCase(name, kWord, at + 1)) {
        std::size_t after = at + kWord.size();
        if (after < name.size() && AsciiUpper(name[after]) == 'S')
            ++after;
        if (after < name.size() && IsSeparator(name[after]))
            if (std::optional<DigestKind> algorithm = TagStartingAt(name, after + 1))
                return algorithm;
        if (at > 0 && IsSeparator(name[at - 1]))
            if (std::optional<DigestKind> algorithm = TagEndingAt(name, at - 1))
                return algorithm;
    }
    return std::nullopt;
}

// The algorithm a many-file list's name gives, if any.
NamedAlgorithm AlgorithmOfListName(std::string_view name) {
    for (const ChecksumListNameForm& form : ChecksumListNameForms())
        if (form.shape == ListNameShape::TagBefore)
            if (NamedAlgorithm named = TagBefore(name, form.word))
                return named;
    if (std::optional<DigestKind> algorithm = TagAfterShasums(name))
        return Named(algorithm);
    if (std::optional<DigestKind> algorithm = TagBesideChecksum(name))
        return Named(algorithm);
    return {};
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

// A name's last extension and what stands before it, when it has both.
struct Extension {
    std::string_view stem;
    std::string_view extension;
};

std::optional<Extension> LastExtension(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    return Extension{name.substr(0, dot), name.substr(dot + 1)};
}

ChecksumListFormat OneFile(const NamedAlgorithm& named, std::string_view stem) {
    return {false, named.algorithm, std::string(stem), named.unsupported};
}

ChecksumListFormat ManyFiles(NamedAlgorithm named) {
    return {false, named.algorithm, {}, std::move(named.unsupported)};
}

// files.sfv, file.iso.DIGESTS: the form's own extension, for one file or many.
std::optional<ChecksumListFormat> ByExtension(const ChecksumListNameForm& form,
                                              std::string_view name) {
    const std::optional<Extension> last = LastExtension(name);
    if (!last || !EqualsIgnoringAsciiCase(last->extension, form.word))
        return std::nullopt;
    return ChecksumListFormat{form.sfv,
                              form.sfv ? std::optional(kCrc32Kind) : std::nullopt,
                              form.oneFile ? std::string(last->stem) : std::string(),
                              {}};
}

// file.iso.sha256, file.iso.sha256sum, and either with ".txt" after it.
std::optional<ChecksumListFormat> ByTagExtension(const ChecksumListNameForm& form,
                                                 std::string_view name) {
    const std::optional<Extension> last = LastExtension(name);
    if (!last)
        return std::nullopt;
    if (const NamedAlgorithm named = AlgorithmOfExtension(last->extension, form.word))
        return OneFile(named, last->stem);
    if (!EqualsIgnoringAsciiCase(last->extension, kListTextExtension))
        return std::nullopt;
    if (const std::optional<Extension> inner = LastExtension(last->stem))
        if (const NamedAlgorithm named = AlgorithmOfExtension(inner->extension, form.word))
            return OneFile(named, inner->stem);
    return std::nullopt;
}

// OpenBSD names its lists after the algorithm: SHA256, SHA256.sig.
std::optional<ChecksumListFormat> ByCapitalTag(std::string_view name) {
    const std::string_view word = name.substr(0, name.find('.'));
    if (!IsCapitalsWord(word))
        return std::nullopt;
    if (std::optional<DigestKind> algorithm = DigestKindForTag(word))
        return ChecksumListFormat{false, algorithm, {}, {}};
    return std::nullopt;
}

// The list a name is by one form, if it is.
std::optional<ChecksumListFormat> ByForm(const ChecksumListNameForm& form, std::string_view name) {
    switch (form.shape) {
    case ListNameShape::Extension:
        return ByExtension(form, name);
    case ListNameShape::TagExtension:
        return ByTagExtension(form, name);
    case ListNameShape::Holding:
        if (FindIgnoringCase(name, form.word) != std::string_view::npos)
            return ManyFiles(AlgorithmOfListName(name));
        return std::nullopt;
    case ListNameShape::TagBefore:
        if (NamedAlgorithm named = TagBefore(name, form.word))
            return ManyFiles(std::move(named));
        return std::nullopt;
    case ListNameShape::CapitalTag:
        return ByCapitalTag(name);
    }
    return std::nullopt;
}

} // namespace

std::optional<ChecksumListFormat> ChecksumListFormatOf(std::string_view fileName) {
    for (const ChecksumListNameForm& form : ChecksumListNameForms())
        if (std::optional<ChecksumListFormat> format = ByForm(form, fileName))
            return format;
    return std::nullopt;
}
