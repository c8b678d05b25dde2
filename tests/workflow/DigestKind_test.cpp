/*
 * Checks the functions that turn a hex length, a written tag or a pair of row settings into a
 * DigestKind, and those that turn a kind back into its name and length. The tests run tables of
 * inputs through these calls and share no state. Inputs that fit no algorithm must give an empty
 * optional, while a kind whose index is out of range must still give a name.
 */
#include "workflow/DigestKind.h"

#include <gtest/gtest.h>

namespace {

struct KindCase {
    std::size_t hexLength;
    const char* name; // nullptr: no algorithm has this length
    // Row and index are compared only when name is set; in the nullptr cases they are mere
    // fillers.
    HashRow row;
    std::int32_t index;
};

// The default per length, and lengths no algorithm has.
TEST(DigestKind, EachLengthHasItsUsualAlgorithm) {
    const KindCase cases[] = {
        {8, "CRC32", HashRow::CRC, 0},   {32, "MD5", HashRow::MD, 0},
        {40, "SHA1", HashRow::SHA, 0},   {64, "SHA256", HashRow::SHA, 1},
        {96, "SHA384", HashRow::SHA, 2}, {128, "SHA512", HashRow::SHA, 3},
        {0, nullptr, HashRow::MD, 0},    {7, nullptr, HashRow::MD, 0},
        {16, nullptr, HashRow::MD, 0},   {31, nullptr, HashRow::MD, 0},
        {48, nullptr, HashRow::MD, 0},   {56, "SHA224", HashRow::SHA, 4},
        {256, nullptr, HashRow::MD, 0},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.hexLength);
        std::optional<DigestKind> kind = DigestKindForHexLength(c.hexLength);
        if (!c.name) {
            EXPECT_FALSE(kind);
            continue;
        }
        // ASSERT leaves the test here, so an empty optional is never dereferenced below.
        ASSERT_TRUE(kind);
        // The outer parentheses keep the macro from splitting its arguments at the comma inside
        // the braces.
        EXPECT_EQ(*kind, (DigestKind{c.row, c.index}));
        EXPECT_EQ(DigestKindName(*kind), c.name);
        EXPECT_EQ(DigestKindHexLength(*kind), c.hexLength);
    }
}

TEST(DigestKind, NamesAndLengthsFollowTheTableWithClampedIndices) {
    EXPECT_EQ(DigestKindName({HashRow::MD, 1}), "MD4");
    EXPECT_EQ(DigestKindName({HashRow::MD, 2}), "MD2");
    EXPECT_EQ(DigestKindName({HashRow::MD, 9}), "MD2");
    // An index below the range does not fall back to SHA1, which index 0 gives, but yields XXH128.
    EXPECT_EQ(DigestKindName({HashRow::SHA, -1}), "XXH128");
    EXPECT_EQ(DigestKindHexLength({HashRow::MD, 2}), 32u);
    EXPECT_EQ(DigestKindName({HashRow::CRC, 5}), "CRC32");
    EXPECT_EQ(DigestKindHexLength({HashRow::CRC, 0}), 8u);
}

TEST(DigestKind, TagsInAnyCaseWithOptionalDash) {
    // A nullptr name marks a tag that must be refused: one separator before the digits is
    // accepted, but a doubled, leading or trailing dash is not.
    const std::pair<const char*, const char*> cases[] = {
        {"MD5", "MD5"},
        {"md4", "MD4"},
        {"Md2", "MD2"},
        {"SHA1", "SHA1"},
        {"SHA-1", "SHA1"},
        {"sha256", "SHA256"},
        {"SHA-256", "SHA256"},
        {"SHA384", "SHA384"},
        {"sha-512", "SHA512"},
        {"CRC32", "CRC32"},
        {"crc-32", "CRC32"},
        {"SHA224", "SHA224"},
        {"SHA2-256", "SHA256"},
        {"SHA--256", nullptr},
        {"SHA256-", nullptr},
        {"-SHA256", nullptr},
        {"BLAKE2b", "BLAKE2b-512"},
        {"MD", nullptr},
        {"", nullptr},
        {"SHA 256", nullptr},
        {"SHA3-256", "SHA3-256"},
        {"sha3_512", "SHA3-512"},
        {"SHA512t256", "SHA512/256"},
        {"SHA3-224", nullptr},
        {"BLAKE2b-256", nullptr},
        {"RIPEMD160", nullptr},
    };
    for (const auto& [tag, name] : cases) {
        SCOPED_TRACE(tag);
        std::optional<DigestKind> kind = DigestKindForTag(tag);
        if (!name) {
            EXPECT_FALSE(kind);
            continue;
        }
        ASSERT_TRUE(kind);
        EXPECT_EQ(DigestKindName(*kind), name);
    }
}

// A row that shows an algorithm of the value's length keeps it; otherwise the
// usual algorithm of the length is taken.
TEST(DigestKind, CompareKindPrefersWhatTheRowsShow) {
    struct Case {
        std::size_t hexLength;
        std::int32_t mdIndex, shaIndex;
        DigestKind expected;
    };
    // With 64 digits and shaIndex 3, the row shows SHA512, whose 128 digits do not fit, so SHA256
    // is expected. With 32 digits and mdIndex 7, the result carries the clamped index 2, not 7.
    const Case cases[] = {
        {32, 1, 0, {HashRow::MD, 1}},  {32, 2, 3, {HashRow::MD, 2}},
        {32, 7, 0, {HashRow::MD, 2}},  {40, 0, 2, {HashRow::SHA, 0}},
        {64, 0, 1, {HashRow::SHA, 1}}, {64, 0, 3, {HashRow::SHA, 1}},
        {96, 0, 2, {HashRow::SHA, 2}}, {128, 0, 0, {HashRow::SHA, 3}},
        {8, 1, 3, {HashRow::CRC, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hexLength << " md " << c.mdIndex << " sha " << c.shaIndex);
        EXPECT_EQ(DigestKindToCompare(c.hexLength, c.mdIndex, c.shaIndex), c.expected);
    }
    // No algorithm has 33 digits, so valid row indices cannot supply a kind either.
    EXPECT_FALSE(DigestKindToCompare(33, 0, 0));
}

} // namespace
