#include "workflow/PastedDigest.h"

#include <gtest/gtest.h>

namespace {

constexpr char kMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char kMd5Upper[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kSha256Upper[] = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";

TEST(ParsePastedDigest, TakesTheDigestOutOfWhatUsersCopy) {
    const std::string md5 = kMd5, sha256 = kSha256;
    struct Case {
        std::string text;
        std::string hex; // empty: nothing usable
        const char* tag; // nullptr: the text names no algorithm
    };
    const Case cases[] = {
        {md5, kMd5Upper, nullptr},
        {"  " + md5 + " \r\n", kMd5Upper, nullptr},
        {"\t\n" + std::string(kMd5Upper) + "\n\n", kMd5Upper, nullptr},
        {"\xC2\xA0" + md5 + "\xE3\x80\x80", kMd5Upper, nullptr},
        {"\xEF\xBB\xBF" + md5, kMd5Upper, nullptr},
        {"1234abcd", "1234ABCD", nullptr},
        {sha256 + sha256, std::string(kSha256Upper) + kSha256Upper, nullptr},
        // A line copied from a list: the first word, when the rest is a name.
        {md5 + "  file.iso", kMd5Upper, nullptr},
        {md5 + " *file.iso\r\n", kMd5Upper, nullptr},
        {md5 + " my file.iso", kMd5Upper, nullptr},
        {"SHA256 (file.iso) = " + sha256, kSha256Upper, "SHA256"},
        {"MD4 (file.iso) = " + md5 + "\n", kMd5Upper, "MD4"},
        {"\\" + md5 + "  a\\nb", kMd5Upper, nullptr},
        // Nothing else.
        {"", "", nullptr},
        {" \r\n\t", "", nullptr},
        {md5.substr(1), "", nullptr},
        {md5 + "0", "", nullptr},
        {"0x" + md5, "", nullptr},
        {"g" + md5.substr(1), "", nullptr},
        {md5.substr(0, 16) + " " + md5.substr(16), "", nullptr},
        {md5 + "\n" + md5, "", nullptr},
        {md5 + "  a\nb", "", nullptr},
        {"file.iso " + md5, "", nullptr},
        {"MD5: " + md5, "", nullptr},
        {"SHA256 (file.iso) = " + md5, "", nullptr},
        {"SHA224 (file.iso) = " + md5, "", nullptr},
        {std::string("\x01") + md5, "", nullptr},
        {"hello world", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<PastedDigest> pasted = ParsePastedDigest(c.text);
        ASSERT_EQ(pasted.has_value(), !c.hex.empty());
        if (!pasted)
            continue;
        EXPECT_EQ(pasted->hex, c.hex);
        ASSERT_EQ(pasted->tag.has_value(), c.tag != nullptr);
        if (c.tag) {
            EXPECT_EQ(DigestKindName(*pasted->tag), c.tag);
        }
    }
}

TEST(PastedDigestKind, TagThenShownRowThenUsualAlgorithm) {
    const PastedDigest md4Tagged{kMd5Upper, DigestKind{HashRow::MD, 1}};
    const PastedDigest bare32{kMd5Upper, std::nullopt};
    const PastedDigest bare64{kSha256Upper, std::nullopt};
    const PastedDigest crc{"1234ABCD", std::nullopt};
    EXPECT_EQ(PastedDigestKind(md4Tagged, 0, 0), (DigestKind{HashRow::MD, 1}));
    EXPECT_EQ(PastedDigestKind(bare32, 2, 0), (DigestKind{HashRow::MD, 2}));
    EXPECT_EQ(PastedDigestKind(bare64, 0, 1), (DigestKind{HashRow::SHA, 1}));
    EXPECT_EQ(PastedDigestKind(bare64, 0, 3), (DigestKind{HashRow::SHA, 1}));
    EXPECT_EQ(PastedDigestKind(crc, 1, 2), (DigestKind{HashRow::CRC, 0}));
}

TEST(SameDigest, IgnoresAsciiCaseOnly) {
    EXPECT_TRUE(SameDigest(kMd5, kMd5Upper));
    EXPECT_TRUE(SameDigest("", ""));
    EXPECT_TRUE(SameDigest("None", "nONE"));
    EXPECT_FALSE(SameDigest(kMd5, std::string(kMd5) + " "));
    EXPECT_FALSE(SameDigest(kMd5, std::string(kMd5).substr(1)));
    EXPECT_FALSE(SameDigest("1234ABCD", "1234ABCE"));
    // Bytes outside ASCII are compared as they are.
    EXPECT_FALSE(SameDigest("\xC3\xA9", "\xC3\x89"));
}

} // namespace
