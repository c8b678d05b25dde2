/*
 * Turns the digest table into two lists of file name patterns, one of globs and one of lower-case
 * endings. Both start with fixed forms, then expand each tag that NameTags gathers from the
 * table's names and spellings. A set kept beside each list drops repeats, while the list itself
 * keeps the order of first insertion.
 */
#include "settings/ChecksumListPatterns.h"

#include "platform/AsciiText.h"

#include <set>
#include <string_view>

namespace {

// The tags of the table as list names write them, in capitals, each once.
std::vector<std::string> NameTags(DigestTableView table) {
    std::vector<std::string> tags;
    std::set<std::string> seen;
    auto add = [&](std::string_view written) {
        std::string tag;
        for (char c : written)
            tag += c == '/' ? '-' : AsciiUpper(c);
        // A glob or a list of them could not carry other characters; the
        // table has none.
        for (char c : tag)
            if (!IsAsciiAlnum(c) && c != '-' && c != '_')
                return;
        // Compared after the conversion, so "sha1" and "SHA1" give one tag; an empty piece, as two
        // blanks in a row would yield, is passed over.
        if (!tag.empty() && seen.insert(tag).second)
            tags.push_back(tag);
    };
    for (const DigestAlgorithm& algorithm : table) {
        add(algorithm.name);
        std::string_view spellings = algorithm.spellings;
        while (!spellings.empty()) {
            const std::size_t blank = spellings.find(' ');
            add(spellings.substr(0, blank));
            spellings =
                blank == std::string_view::npos ? std::string_view() : spellings.substr(blank + 1);
        }
    }
    return tags;
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = AsciiUpper(c);
    return text;
}

// Lower case but for the first letter.
std::string Capitalised(const std::string& text) {
    // The first letter need not be the first character: "?*.SHA1" becomes "?*.Sha1", the wildcards
    // and dot being skipped because upper-casing leaves them unchanged.
    std::string out = Lower(text);
    for (char& c : out) {
        if (AsciiUpper(c) != c) {
            c = AsciiUpper(c);
            break;
        }
    }
    return out;
}

void AddOnce(std::vector<std::string>& list, std::set<std::string>& seen, const std::string& item) {
    if (seen.insert(item).second)
        list.push_back(item);
}

} // namespace

std::vector<std::string> ChecksumListGlobs(DigestTableView table) {
    std::vector<std::string> globs;
    std::set<std::string> seen;
    auto addCases = [&](const std::string& glob) {
        // Forms that coincide are added once.
        for (const std::string& form : {Lower(glob), Upper(glob), Capitalised(glob)})
            AddOnce(globs, seen, form);
    };
    for (const char* fixed : {"*sums*", "*checksum*", "?*.sfv", "?*.digests"})
        addCases(fixed);
    for (const std::string& tag : NameTags(table)) {
        addCases("?*." + tag);
        addCases("?*." + tag + ".txt");
        // The singular needs its own globs: "*sums*" above takes sha256sums but not sha256sum.
        addCases("*" + tag + "sum"); // also NAME.<alg>sum
        addCases("*" + tag + "sum.*");
        AddOnce(globs, seen, tag); // capitals only, as the program takes it
        AddOnce(globs, seen, tag + ".*");
    }
    return globs;
}

std::vector<std::string> ChecksumListSuffixes(DigestTableView table) {
    std::vector<std::string> suffixes;
    std::set<std::string> seen;
    for (const char* fixed : {"sums", "sums.txt", "checksum", "checksum.txt", ".sfv", ".digests"})
        AddOnce(suffixes, seen, fixed);
    // SHA256 gives ".sha256", ".sha256.txt", "sha256sum" and "sha256sum.txt"; the .txt forms are
    // listed separately because an ending must reach the end of the name.
    for (const std::string& tag : NameTags(table)) {
        const std::string lower = Lower(tag);
        for (const std::string& suffix :
             {"." + lower, "." + lower + ".txt", lower + "sum", lower + "sum.txt"})
            AddOnce(suffixes, seen, suffix);
    }
    return suffixes;
}
