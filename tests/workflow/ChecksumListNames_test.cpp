// The names the program takes for checksum lists and the file managers'
// globs and endings come from one table of forms: every name a glob or an
// ending stands for is a list to the program, and every list name a glob can
// express is matched by one.
#include "engines/ChecksumListNames.h"
#include "workflow/ChecksumListFormat.h"

#include <algorithm>
#include <cctype>
#include <fnmatch.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

bool AnyGlobMatches(const std::string& name) {
    static const std::vector<std::string> globs = ChecksumListGlobs();
    return std::any_of(globs.begin(), globs.end(), [&](const std::string& glob) {
        return ::fnmatch(glob.c_str(), name.c_str(), 0) == 0;
    });
}

// As Nemo matches its Extensions: an ending of the name, case aside.
bool AnyEndingMatches(const std::string& name) {
    static const std::vector<std::string> endings = ChecksumListSuffixes();
    std::string lower = name;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::any_of(endings.begin(), endings.end(),
                       [&](const std::string& ending) { return lower.ends_with(ending); });
}

std::string Lower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string Upper(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Capitalised(std::string text) {
    text = Lower(text);
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

// A glob with each '?' a letter and each '*' the given text.
std::string Instance(const std::string& glob, const std::string& star) {
    std::string name;
    for (char c : glob)
        name += c == '*' ? star : c == '?' ? std::string("a") : std::string(1, c);
    return name;
}

} // namespace

TEST(ChecksumListNames, EveryGlobAndEndingStandsForAList) {
    for (const std::string& glob : ChecksumListGlobs())
        for (const char* star : {"", "x-", "a.b_"}) {
            const std::string name = Instance(glob, star);
            SCOPED_TRACE(glob + " as " + name);
            EXPECT_TRUE(ChecksumListFormatOf(name));
        }
    for (const std::string& ending : ChecksumListSuffixes()) {
        SCOPED_TRACE(ending);
        EXPECT_FALSE(ending.empty());
        for (const std::string& name : {"x." + ending, "X." + ending, "x-" + ending})
            EXPECT_TRUE(ChecksumListFormatOf(name)) << name;
    }
}

// Every form with every tag of the table, in the cases people write.
TEST(ChecksumListNames, EveryFormOfEveryTagIsTakenAndMatched) {
    struct Form {
        const char* before;
        const char* after;
        bool oneFile;
        bool markAtEnd;
    };
    const Form forms[] = {
        {"x.iso.", "", true, true},          {"x.iso.", ".txt", true, true},
        {"x.iso.", "sum", true, true},       {"", "SUMS", false, true},
        {"", "sums.txt", false, true},       {"", "SUMS.gpg", false, false},
        {"", "sum.txt", false, true},        {"v1.2_", "sum", false, true},
        {"", "_checksums.txt", false, true}, {"CHECKSUM.", "-FreeBSD-14.0", false, false},
    };
    for (const std::string& tag : ChecksumListNameTags()) {
        const std::optional<DigestKind> algorithm = DigestKindForTag(tag);
        ASSERT_TRUE(algorithm) << tag;
        for (const Form& form : forms)
            for (const auto written : {Lower, Upper, Capitalised}) {
                // The mark in one case, as the globs give it; the rest is anybody's.
                const std::string name = form.before + written(tag + form.after);
                SCOPED_TRACE(name);
                const std::optional<ChecksumListFormat> format = ChecksumListFormatOf(name);
                ASSERT_TRUE(format);
                EXPECT_EQ(format->algorithm, algorithm);
                EXPECT_EQ(!format->stem.empty(), form.oneFile);
                EXPECT_TRUE(AnyGlobMatches(name));
                EXPECT_EQ(AnyEndingMatches(name), form.markAtEnd);
            }
        // A name that is only the tag counts in capitals alone.
        for (const std::string& name : {tag, tag + ".sig"}) {
            SCOPED_TRACE(name);
            ASSERT_TRUE(ChecksumListFormatOf(name));
            EXPECT_EQ(ChecksumListFormatOf(name)->algorithm, algorithm);
            EXPECT_TRUE(AnyGlobMatches(name));
            EXPECT_FALSE(AnyEndingMatches(name));
            EXPECT_FALSE(ChecksumListFormatOf(Lower(name)) && Lower(name) != name);
            EXPECT_EQ(AnyGlobMatches(Lower(name)), Lower(name) == name);
        }
    }
    for (const char* name : {"release.sfv", "RELEASE.SFV", "x.iso.DIGESTS", "x.iso.digests",
                             "MY-CHECKSUMS", "CHECKSUM", "checksums.txt", "SHASUMS.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(ChecksumListFormatOf(name));
        EXPECT_TRUE(AnyGlobMatches(name));
    }
}

TEST(ChecksumListNames, NoListsAreNeitherTakenNorMatched) {
    for (const char* name :
         {"photo.jpg", "notes.txt", "x.iso", "summary.txt", "sha256", "x.iso.sig", "x.sha", "a.iso",
          "md5summary.txt", "sfv", "digests.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(ChecksumListFormatOf(name));
        EXPECT_FALSE(AnyGlobMatches(name));
        EXPECT_FALSE(AnyEndingMatches(name));
    }
}

// One-file lists of algorithms the table lacks are lists that cannot be
// checked: the file managers offer no entry on them.
TEST(ChecksumListNames, UnsupportedOneFileListsGetNoEntry) {
    for (const char* name :
         {"x.iso.xxh64", "x.xxh32", "x.iso.ripemd160", "x.rmd160sum", "x.ripemd160.txt"}) {
        SCOPED_TRACE(name);
        const std::optional<ChecksumListFormat> format = ChecksumListFormatOf(name);
        ASSERT_TRUE(format);
        EXPECT_FALSE(format->unsupported.empty());
        EXPECT_FALSE(AnyGlobMatches(name));
        EXPECT_FALSE(AnyEndingMatches(name));
    }
}
