/*
 * Pins down how text a user pastes becomes a digest to compare with. A table feeds copied text to
 * ParsePastedDigest and checks the upper-cased hex, the algorithms it may belong to and whether
 * the text named one. Further tests cover PastedDigestKind, which settles on one algorithm from
 * those candidates and the ones shown, and SameDigest, which compares without regard to ASCII
 * case.
 */
#include "workflow/PastedDigest.h"

#include <gtest/gtest.h>

namespace {

constexpr char kMd5[] = "d41d8cd98f00b204e9800998ecf8427e";
constexpr char kMd5Upper[] = "D41D8CD98F00B204E9800998ECF8427E";
constexpr char kSha256[] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
constexpr char kSha256Upper[] = "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855";
constexpr char kBlake2b[] = "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
                            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923";

// Joins the names with a bar in the order given, so one string comparison checks both which
// candidates there are and their order.
std::string Keys(const std::vector<DigestKind>& candidates) {
    std::string keys;
    for (DigestKind algorithm : candidates)
        keys += (keys.empty() ? "" : "|") + std::string(DigestKindName(algorithm));
    return keys;
}

TEST(ParsePastedDigest, TakesTheDigestOutOfWhatUsersCopy) {
    const std::string md5 = kMd5, sha256 = kSha256, b2 = kBlake2b;
    const std::string b2Upper = "BA80A53F981C4D0D6A2797B69F12F6E94C212F14685AC4B74B12BB6FDBFFA2D1"
                                "7D87C5392AAB792DC252D5DE4533CC9518D38AA8DBF1925AB92386EDD4009923";
    // A bare value is judged by its length: 32, 64 or 128 hex digits leave these candidates open.
    // Two SHA-256 values run together make 64 + 64 = 128 digits, so the table expects them to pass
    // as one 128-digit value.
    constexpr char k32[] = "MD5|MD4|MD2";
    constexpr char k64[] = "SHA256|SHA512/256|SHA3-256|BLAKE2s-256|SM3|BLAKE3";
    constexpr char k128[] = "SHA512|SHA3-512|BLAKE2b-512";
    struct Case {
        std::string text;
        std::string hex;        // empty: nothing usable
        const char* candidates; // what the text says the digest may be
        // True when a tag in the text settled the algorithm; "(stdin)= " names none, so it stays
        // false there.
        bool named;
    };
    const Case cases[] = {
        {md5, kMd5Upper, k32, false},
        {"  " + md5 + " \r\n", kMd5Upper, k32, false},
        {"\t\n" + std::string(kMd5Upper) + "\n\n", kMd5Upper, k32, false},
        {"\xC2\xA0" + md5 + "\xE3\x80\x80", kMd5Upper, k32, false},
        {"\xEF\xBB\xBF" + md5, kMd5Upper, k32, false},
        {"1234abcd", "1234ABCD", "CRC32", false},
        {sha256 + sha256, std::string(kSha256Upper) + kSha256Upper, k128, false},
        {b2, b2Upper, k128, false},
        // A line copied from a list: the first word, when the rest is a name
        // (sha256sum, b2sum, openssl dgst -r).
        {md5 + "  file.iso", kMd5Upper, k32, false},
        {md5 + " *file.iso\r\n", kMd5Upper, k32, false},
        {md5 + " my file.iso", kMd5Upper, k32, false},
        {sha256 + " *stdin", kSha256Upper, k64, false},
        {b2 + "  file.iso", b2Upper, k128, false},
        {"\\" + md5 + "  a\\nb", kMd5Upper, k32, false},
        // Tag lines, BSD and openssl dgst.
        {"SHA256 (file.iso) = " + sha256, kSha256Upper, "SHA256", true},
        {"MD4 (file.iso) = " + md5 + "\n", kMd5Upper, "MD4", true},
        {"SHA2-256(file.iso)= " + sha256, kSha256Upper, "SHA256", true},
        {"MD5(file.iso)= " + md5, kMd5Upper, "MD5", true},
        {"(stdin)= " + sha256, kSha256Upper, k64, false},
        {"SHA3-256(file.iso)= " + sha256, kSha256Upper, "SHA3-256", true},
        {"BLAKE2b (file.iso) = " + b2, b2Upper, "BLAKE2b-512", true},
        // An SFV line: a name, then a CRC-32.
        {"file.iso 1234abcd", "1234ABCD", "CRC32", false},
        {"file one.iso\t1234ABCD\r\n", "1234ABCD", "CRC32", false},
        // Nothing else.
        {"", "", "", false},
        {" \r\n\t", "", "", false},
        {md5.substr(1), "", "", false},
        {md5 + "0", "", "", false},
        {"0x" + md5, "", "", false},
        {"g" + md5.substr(1), "", "", false},
        {md5.substr(0, 16) + " " + md5.substr(16), "", "", false},
        {md5 + "\n" + md5, "", "", false},
        {md5 + "  a\nb", "", "", false},
        {"file.iso " + md5, "", "", false},
        {"file.iso 1234abc", "", "", false},
        {"file.iso 1234abcd0", "", "", false},
        {"MD5: " + md5, "", "", false},
        {"SHA256 (file.iso) = " + md5, "", "", false},
        {"SHA224 (file.iso) = " + md5, "", "", false},
        {"BLAKE2b-256 (file.iso) = " + sha256, "", "", false},
        {std::string("\x01") + md5, "", "", false},
        {"hello world", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<PastedDigest> pasted = ParsePastedDigest(c.text);
        // The fatal check also keeps the lines below from reading an empty optional; a mismatch
        // ends the test and leaves the remaining cases unrun.
        ASSERT_EQ(pasted.has_value(), !c.hex.empty());
        if (!pasted)
            continue;
        EXPECT_EQ(pasted->hex, c.hex);
        EXPECT_EQ(Keys(pasted->candidates), c.candidates);
        EXPECT_EQ(pasted->named, c.named);
    }
}

// The two numbers are the algorithms shown in the MD and SHA rows. With 2 shown in MD, a bare
// 32-digit value becomes MD 2, but the one tagged MD4 stays MD 1. With 3 shown in SHA, which is no
// candidate for 64 digits, the first candidate, SHA 1, is taken.
TEST(PastedDigestKind, NamedThenShownRowThenFirstCandidate) {
    const PastedDigest md4Tagged{kMd5Upper, {*DigestKindForTag("MD4")}, true};
    const PastedDigest bare32{kMd5Upper, DigestKindsOfHexLength(32), false};
    const PastedDigest bare64{kSha256Upper, DigestKindsOfHexLength(64), false};
    // CRC32 belongs to neither of the two rows, so the shown numbers 1 and 2 must not affect it.
    const PastedDigest crc{"1234ABCD", {kCrc32Kind}, false};
    EXPECT_EQ(PastedDigestKind(md4Tagged, 0, 0), (DigestKind{HashRow::MD, 1}));
    EXPECT_EQ(PastedDigestKind(md4Tagged, 2, 0), (DigestKind{HashRow::MD, 1}));
    EXPECT_EQ(PastedDigestKind(bare32, 2, 0), (DigestKind{HashRow::MD, 2}));
    EXPECT_EQ(PastedDigestKind(bare64, 0, 1), (DigestKind{HashRow::SHA, 1}));
    EXPECT_EQ(PastedDigestKind(bare64, 0, 3), (DigestKind{HashRow::SHA, 1}));
    EXPECT_EQ(PastedDigestKind(crc, 1, 2), (DigestKind{HashRow::CRC, 0}));
}

// The last pair differs only in the 0x20 bit (0xA9 and 0x89), as the two cases of an ASCII letter
// do, so a comparison that ignored that bit in all bytes would fail here.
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
