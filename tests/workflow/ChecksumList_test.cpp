#include "workflow/ChecksumList.h"

#include <gtest/gtest.h>

namespace {

constexpr char kMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char kMd5Upper[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kSha1[] = "da39a3ee5e6b4b0d3255bfef95601890afd80709";
constexpr char kSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

TEST(ChecksumListFormatOf, KnowsListNamesAndTheAlgorithmTheyImply) {
    struct Case {
        const char* fileName;
        bool isList;
        bool sfv;
        const char* kind; // nullptr: the lines' lengths decide
    };
    const Case cases[] = {
        {"SHA256SUMS", true, false, "SHA256"},
        {"sha256sums.txt", true, false, "SHA256"},
        {"SHA512SUMS.asc", true, false, "SHA512"},
        {"Sha384Sums", true, false, "SHA384"},
        {"SHA1SUMS", true, false, "SHA1"},
        {"MD5SUMS.TXT", true, false, "MD5"},
        {"CHECKSUM", true, false, nullptr},
        {"checksums.txt", true, false, nullptr},
        {"x.iso.sha256", true, false, "SHA256"},
        {"X.ISO.SHA512", true, false, "SHA512"},
        {"a.sha384", true, false, "SHA384"},
        {"a.Sha1", true, false, "SHA1"},
        {"a.md5", true, false, "MD5"},
        {"a.md4", true, false, "MD4"},
        {"a.md2", true, false, "MD2"},
        {"release.SFV", true, true, "CRC32"},
        {"SHA256SUMS.", false, false, nullptr},
        {"SHA256SUMSX", false, false, nullptr},
        {"CHECKSUMSX", false, false, nullptr},
        {"MY-CHECKSUMS", false, false, nullptr},
        {"MD4SUMS", false, false, nullptr},
        {".md5", false, false, nullptr},
        {"a.sha256sum", false, false, nullptr},
        {"a.sha256.txt", false, false, nullptr},
        {"a.iso", false, false, nullptr},
        {"", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName);
        std::optional<ChecksumListFormat> format = ChecksumListFormatOf(c.fileName);
        ASSERT_EQ(format.has_value(), c.isList);
        if (!format)
            continue;
        EXPECT_EQ(format->sfv, c.sfv);
        ASSERT_EQ(format->kind.has_value(), c.kind != nullptr);
        if (c.kind) {
            EXPECT_EQ(DigestKindName(*format->kind), c.kind);
        }
    }
}

struct LineCase {
    std::string line;
    std::optional<DigestKind> listKind;
    bool usable;
    std::string name;
    std::string kind;
    bool tagged;
};

TEST(ParseChecksumLine, GnuAndBsdForms) {
    const std::optional<DigestKind> none;
    const std::optional<DigestKind> sha1 = DigestKind{HashRow::SHA, 0};
    const std::optional<DigestKind> md4 = DigestKind{HashRow::MD, 1};
    const std::string md5 = kMd5, sha256 = kSha256;
    const LineCase cases[] = {
        // GNU: two spaces, binary marker, one space; blanks after the marker belong to the name.
        {md5 + "  x.iso", none, true, "x.iso", "MD5", false},
        {md5 + " *x.iso", none, true, "x.iso", "MD5", false},
        {md5 + " x.iso", none, true, "x.iso", "MD5", false},
        {md5 + "   x.iso", none, true, " x.iso", "MD5", false},
        {md5 + "  a b\tc ", none, true, "a b\tc ", "MD5", false},
        {Upper(sha256) + "  x", none, true, "x", "SHA256", false},
        {"1234abcd  x", none, true, "x", "CRC32", false},
        // The list's name gives the algorithm; a length that does not fit it is refused.
        {md5 + "  x", md4, true, "x", "MD4", false},
        {sha256 + "  x", sha1, false, "", "", false},
        // Escaped names; without the leading '\' a backslash is a plain byte.
        {"\\" + md5 + "  a\\\\b\\nc\\rd", none, true, "a\\b\nc\rd", "MD5", false},
        {md5 + "  a\\nb", none, true, "a\\nb", "MD5", false},
        {"\\" + md5 + "  a\\tb", none, false, "", "", false},
        {"\\" + md5 + "  a\\", none, false, "", "", false},
        // BSD tags, with the openssl spacing too; the tag wins over the list's name.
        {"SHA256 (x.iso) = " + sha256, none, true, "x.iso", "SHA256", true},
        {"SHA256(x.iso)= " + sha256, none, true, "x.iso", "SHA256", true},
        {"MD5 (x.iso) = " + md5, sha1, true, "x.iso", "MD5", true},
        {"md4 (x) = " + md5, none, true, "x", "MD4", true},
        {"CRC32 (x) = 1234ABCD", none, true, "x", "CRC32", true},
        {"MD5 (a) = (b)) = " + md5, none, true, "a) = (b)", "MD5", true},
        {"\\SHA1 (a\\nb) = " + std::string(kSha1), none, true, "a\nb", "SHA1", true},
        {"MD5 (x) = " + sha256, none, false, "", "", false},
        {"BLAKE2b (x) = " + md5, none, false, "", "", false},
        {"MD5 () = " + md5, none, false, "", "", false},
        {"MD5 (x) " + md5, none, false, "", "", false},
        {"MD5 x) = " + md5, none, false, "", "", false},
        // Not a digest of a known length, not hex, no name.
        {md5.substr(1) + "  x", none, false, "", "", false},
        {md5 + "0  x", none, false, "", "", false},
        {"g" + md5.substr(1) + "  x", none, false, "", "", false},
        {md5 + "  ", none, false, "", "", false},
        {md5 + " *", none, false, "", "", false},
        {md5, none, false, "", "", false},
        {md5 + "\tx", none, false, "", "", false},
        {"", none, false, "", "", false},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        std::optional<ChecksumEntry> entry = ParseChecksumLine(c.line, c.listKind);
        ASSERT_EQ(entry.has_value(), c.usable);
        if (!entry)
            continue;
        EXPECT_EQ(entry->name, c.name);
        EXPECT_EQ(DigestKindName(entry->kind), c.kind);
        EXPECT_EQ(entry->hex, Upper(entry->hex));
        EXPECT_EQ(entry->hex.size(), DigestKindHexLength(entry->kind));
        EXPECT_EQ(entry->tagged, c.tagged);
    }
}

// A whole list: BOM, CR LF, comments, blank and binary lines, leading blanks.
TEST(ParseChecksumList, SkipsWhatIsNoChecksumLine) {
    const std::string list = std::string("\xEF\xBB\xBF") + kMd5 + "  first\r\n" +
                             "# a comment\r\n" + "; another\r\n" + "\r\n" + "   \t\r\n" + "  " +
                             kMd5 + " *second\r\n" + "garbage line\r\n" + std::string("\x01\x02") +
                             kMd5 + "  binary\r\n" + kMd5 +
                             "  with\x7F"
                             "del\r\n" +
                             "MD5 (third) = " + kMd5 + "\n" + kSha1 + "  fourth";
    std::vector<ChecksumEntry> entries = ParseChecksumList(list, {});
    ASSERT_EQ(entries.size(), 4u);
    const char* names[] = {"first", "second", "third", "fourth"};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].name, names[i]);
    }
    EXPECT_EQ(entries[0].hex, kMd5Upper);
    EXPECT_EQ(DigestKindName(entries[3].kind), "SHA1");
}

// A BOM counts only at the very start, and only a CR right before the LF is
// part of the line end.
TEST(ParseChecksumList, BomOnlyAtTheStartAndOneCrPerLine) {
    const std::string list = std::string(kMd5) + "  a\r\r\n" + "\xEF\xBB\xBF" + kMd5 + "  b\n";
    EXPECT_TRUE(ParseChecksumList(list, {}).empty());
}

TEST(ParseChecksumList, SfvLinesAreNameThenCrc) {
    const std::string list = "; made by a tool\r\n"
                             "file one.iso 1234abcd\r\n"
                             "tabbed\tDEADBEEF  \r\n"
                             "short 1234abc\r\n"
                             "long 1234abcde\r\n"
                             "1234ABCD\r\n"
                             "notcrc 1234ABCG\r\n";
    std::vector<ChecksumEntry> entries = ParseChecksumList(list, *ChecksumListFormatOf("x.sfv"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "file one.iso");
    EXPECT_EQ(entries[0].hex, "1234ABCD");
    EXPECT_EQ(entries[0].kind, (DigestKind{HashRow::CRC, 0}));
    EXPECT_EQ(entries[1].name, "tabbed");
    EXPECT_EQ(entries[1].hex, "DEADBEEF");
}

TEST(EscapeChecksumName, RoundTripsThroughTheLineParser) {
    for (const std::string name : {"plain", "a\\b", "a\nb", "a\rb", "\\\\n", "sp ace"}) {
        SCOPED_TRACE(name);
        const bool escaped = ChecksumNameNeedsEscape(name);
        const std::string line =
            (escaped ? "\\" : "") + std::string(kMd5) + "  " + EscapeChecksumName(name);
        std::optional<ChecksumEntry> entry = ParseChecksumLine(line, std::nullopt);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->name, name);
    }
}

// The lookup of one name reads the lines that hold it, whatever form they take.
TEST(ParseChecksumListFor, FindsTheNameInEveryForm) {
    const std::string md5 = kMd5;
    const std::string list = "\xEF\xBB\xBF" + md5 + "  x\r\n" +     // first line, after the BOM
                             md5 + "  ../x\n" + md5 + "  sub/x\n" + // other folders
                             md5 + "  xx\n" + md5 + "  X\n" +       // other names
                             "# x\n" +                              // a comment
                             "MD4 (./x) = " + md5 + "\n" +          // "./" is this folder
                             "\\" + md5 + "  x\\\\y\n" +            // another, escaped name
                             md5 + " *x";                           // last line, no LF
    const std::vector<ChecksumEntry> found = ParseChecksumListFor(list, {}, "x");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].name, "x");
    EXPECT_EQ(found[1].name, "./x");
    EXPECT_EQ(DigestKindName(found[1].kind), "MD4");
    EXPECT_EQ(found[2].name, "x");

    const std::vector<ChecksumEntry> escaped = ParseChecksumListFor(list, {}, "x\\y");
    ASSERT_EQ(escaped.size(), 1u);
    EXPECT_EQ(escaped[0].name, "x\\y");
    EXPECT_TRUE(ParseChecksumListFor(list, {}, "").empty());
}

} // namespace
