/*
 * Checks the digest algorithm table and the functions that look rows up in it: digests against
 * published answers, lookups by index, name, tag and size, and contexts fed in pieces or cloned
 * midway. Expected digests are compared as upper-case hex, whether they come from constants or
 * from hashing the whole message in one call. The tests that walk DigestTable() take in a new row
 * by themselves, but the list of expected names must be extended by hand, in table order. One test
 * works on its own copy of the table, passed explicitly to each lookup, and so leaves the
 * program's table alone.
 */
#include "engines/DigestAlgorithm.h"
#include "engines/HexText.h"
#include "engines/mod_Hash.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Upper(std::string text) {
    // The lambda takes unsigned char because std::toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

// Goes through SelectDigest, so an index beyond the row's last does not fail here: it hashes with
// the row's last algorithm. A wrong index in the known answers therefore shows up as a digest
// mismatch.
std::string Hash(HashRow row, int index, const std::string& message) {
    return HashBytes(SelectDigest(row, index), message.data(), message.size());
}

// Takes the row itself, so it also works for a row that is only in a test's own table, which the
// overload above cannot reach.
std::string Hash(const DigestAlgorithm& algorithm, const std::string& message) {
    return HashBytes(algorithm, message.data(), message.size());
}

// The row and index pair is what SelectDigest takes; the index counts from 0 within its row, not
// through the whole table.
struct KnownAnswer {
    HashRow row;
    int index;
    std::string message;
    // Has to pass through Upper before it is compared, since the computed digests are upper case.
    std::string digest; // as published, lower case
};

// These strings must stay above kKnownAnswers, which copies them while it is initialized: within
// one source file such objects are initialized from top to bottom.
const std::string kAlphabet = "abcdefghijklmnopqrstuvwxyz";
// At 62 bytes, the padding byte and 8-byte length of MD4 and MD5 no longer fit in the 64-byte
// block (62 + 1 + 8 = 71), so the padding runs into a second one.
const std::string kAlphaNum = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// 80 bytes, so the message itself crosses the 64-byte block edge of MD4 and MD5.
const std::string kDigits80 =
    "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// 56 bytes: with the padding byte and the 8-byte length that makes 65, one more than a 64-byte
// block holds, which forces a second block.
const std::string kTwoBlock = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
// 112 bytes, the same edge for the 128-byte blocks of SHA-384 and SHA-512: 112 + 1 + 16 = 129.
const std::string k896Bit = "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmno"
                            "ijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";
// Exactly 15625 blocks of 64 bytes, so in the hashes with that block size the padding fills a
// block of its own.
const std::string kMillionA(1000000, 'a');

// RFC 1319, 1320 and 1321 test suites; FIPS 180 examples; the CRC-32 check.
const std::vector<KnownAnswer> kKnownAnswers = {
    {HashRow::MD, 2, "", "8350e5a3e24c153df2275c9f80692773"},
    {HashRow::MD, 2, "a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
    {HashRow::MD, 2, "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
    {HashRow::MD, 2, "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
    {HashRow::MD, 2, kAlphabet, "4e8ddff3650292ab5a4108c3aa47940b"},
    {HashRow::MD, 2, kAlphaNum, "da33def2a42df13975352846c30338cd"},
    {HashRow::MD, 2, kDigits80, "d5976f79d83d3a0dc9806c3c66f3efd8"},
    {HashRow::MD, 1, "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
    {HashRow::MD, 1, "a", "bde52cb31de33e46245e05fbdbd6fb24"},
    {HashRow::MD, 1, "abc", "a448017aaf21d8525fc10ae87aa6729d"},
    {HashRow::MD, 1, "message digest", "d9130a8164549fe818874806e1c7014b"},
    {HashRow::MD, 1, kAlphabet, "d79e1c308aa5bbcdeea8ed63df412da9"},
    {HashRow::MD, 1, kAlphaNum, "043f8582f241db351ce627e153e7f0e4"},
    {HashRow::MD, 1, kDigits80, "e33b4ddc9c38f2199c3e7b164fcc0536"},
    {HashRow::MD, 0, "", "d41d8cd98f00b204e9800998ecf8427e"},
    {HashRow::MD, 0, "a", "0cc175b9c0f1b6a831c399e269772661"},
    {HashRow::MD, 0, "abc", "900150983cd24fb0d6963f7d28e17f72"},
    {HashRow::MD, 0, "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {HashRow::MD, 0, kAlphabet, "c3fcd3d76192e4007dfb496cca67e13b"},
    {HashRow::MD, 0, kAlphaNum, "d174ab98d277d9f5a5611c2c9f419d9f"},
    {HashRow::MD, 0, kDigits80, "57edf4a22be3c955ac49da2e2107b67a"},
    {HashRow::SHA, 0, "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {HashRow::SHA, 0, kTwoBlock, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    {HashRow::SHA, 0, kMillionA, "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    {HashRow::SHA, 1, "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {HashRow::SHA, 1, kTwoBlock,
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {HashRow::SHA, 1, kMillionA,
     "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {HashRow::SHA, 2, "abc",
     "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c82"
     "5a7"},
    {HashRow::SHA, 2, k896Bit,
     "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746"
     "039"},
    {HashRow::SHA, 2, kMillionA,
     "9d0e1809716474cb086e834e310a4a1ced149e9c00f248527972cec5704c2a5b07b8b3dc38ecc4ebae97ddd87f3d8"
     "985"},
    {HashRow::SHA, 3, "abc",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "bbd454d4423643ce80e2a9ac94fa54ca49f"},
    {HashRow::SHA, 3, k896Bit,
     "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b54"
     "33ac7d329eeb6dd26545e96e55b874be909"},
    {HashRow::SHA, 3, kMillionA,
     "e718483d0ce769644e2e42c7bc15b4638e1f98b13b2044285632a803afa973ebde0ff244877ea60a4cb0432ce577c"
     "31beb009c5c2c49aa2e4eadb217ad8cc09b"},
    // FIPS 180-4 (SHA-224, SHA-512/256), FIPS 202 (SHA-3), RFC 7693 (BLAKE2)
    // and GB/T 32905 (SM3) examples.
    {HashRow::SHA, 4, "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
    {HashRow::SHA, 4, kTwoBlock, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
    {HashRow::SHA, 5, "abc", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},
    {HashRow::SHA, 5, k896Bit, "3928e184fb8690f840da3988121d31be65cb9d3ef83ee6146feac861e19b563a"},
    {HashRow::SHA, 6, "abc", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
    {HashRow::SHA, 6, kTwoBlock,
     "41c0dba2a9d6240849100376a8235e2c82e1b9998a999e21db32dd97496d3376"},
    {HashRow::SHA, 7, "abc",
     "ec01498288516fc926459f58e2c6ad8df9b473cb0fc08c2596da7cf0e49be4b298d88cea927ac7f539f1edf228376"
     "d25"},
    {HashRow::SHA, 8, "abc",
     "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec57647e39"
     "34057340b4cf408d5a56592f8274eec53f0"},
    {HashRow::SHA, 9, "abc",
     "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc252d5de4533c"
     "c9518d38aa8dbf1925ab92386edd4009923"},
    {HashRow::SHA, 10, "abc", "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982"},
    {HashRow::SHA, 11, "abc", "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0"},
    // BLAKE3 as b3sum, XXH3 as xxhsum -H3 and -H2 give them (canonical,
    // most significant byte first); a million bytes spans BLAKE3's tree and
    // XXH3's long-input path.
    {HashRow::SHA, 12, "abc", "6437b3ac38465133ffb63b75273a8db548c558465d79db03fd359c6cd5bd9d85"},
    {HashRow::SHA, 12, kMillionA,
     "616f575a1b58d4c9797d4217b9730ae5e6eb319d76edef6549b46f4efe31ff8b"},
    {HashRow::SHA, 13, "abc", "78af5f94892f3950"},
    {HashRow::SHA, 13, kMillionA, "b1fd6fae5285c4eb"},
    {HashRow::SHA, 14, "abc", "06b05ab6733a618578af5f94892f3950"},
    {HashRow::SHA, 14, kMillionA, "a545df8e384a9579b1fd6fae5285c4eb"},
    // CRC-32 (ISO-HDLC): the check value and two short messages.
    {HashRow::CRC, 0, "", "00000000"},
    {HashRow::CRC, 0, "123456789", "cbf43926"},
    {HashRow::CRC, 0, "abc", "352441c2"},
};

TEST(DigestAlgorithm, PublishedTestVectors) {
    for (const KnownAnswer& answer : kKnownAnswers) {
        // Names the algorithm and only the length of the message, so that a failure does not print
        // a million letters.
        SCOPED_TRACE(std::string(SelectDigest(answer.row, answer.index).name) + " over " +
                     std::to_string(answer.message.size()) + " bytes");
        EXPECT_EQ(Hash(answer.row, answer.index, answer.message), Upper(answer.digest));
    }
}

TEST(DigestAlgorithm, TableRowsAreConsistent) {
    // The order counts as well as the names, since the list is compared as a whole: 3 MD rows, 15
    // SHA rows, then CRC32.
    const std::vector<std::string> expectedNames = {
        "MD5",    "MD4",        "MD2",      "SHA1",     "SHA256",   "SHA384",      "SHA512",
        "SHA224", "SHA512/256", "SHA3-256", "SHA3-384", "SHA3-512", "BLAKE2b-512", "BLAKE2s-256",
        "SM3",    "BLAKE3",     "XXH3-64",  "XXH128",   "CRC32"};
    std::vector<std::string> names;
    for (const DigestAlgorithm& row : DigestTable()) {
        SCOPED_TRACE(std::string(row.name));
        names.emplace_back(row.name);
        // Compares addresses, not contents: the lookups must return the table's own row, and two
        // rows with the same row and index, or the same name, would fail here.
        EXPECT_EQ(&SelectDigest(row.row, row.index), &row);
        EXPECT_EQ(FindDigestNamed(row.name), &row);
        // Each row's algorithms are its menu items, numbered from 0.
        const std::vector<const DigestAlgorithm*> menu = RowAlgorithms(row.row);
        // Stops the test before the subscript below could run past the menu. A negative index
        // fails too, because the cast turns it into a huge number.
        ASSERT_LT(static_cast<std::size_t>(row.index), menu.size());
        EXPECT_EQ(menu[static_cast<std::size_t>(row.index)], &row);
        // The stored empty-message constant is what the algorithm computes.
        EXPECT_EQ(Hash(row, ""), row.emptyDigest);
        EXPECT_LE(row.digestSize, kMaxDigestSize);
        std::string abc = Hash(row, "abc");
        // Two hex digits for each byte, so a 16-byte digest gives 32 characters.
        EXPECT_EQ(abc.size(), row.digestSize * 2);
        EXPECT_EQ(abc, Upper(abc));
        ASSERT_NE(row.create(), nullptr);
    }
    EXPECT_EQ(names, expectedNames);
}

// A test-only algorithm: each byte XORed into one of eight, by position.
class Xor8Context : public DigestContext {
public:
    // The running length carries over from one call to the next, so the cuts between updates do
    // not change the result: after 3 bytes, the next one goes into m_state[3].
    void Update(const unsigned char* data, std::size_t length) override {
        for (std::size_t i = 0; i < length; ++i)
            m_state[m_length++ % m_state.size()] ^= data[i];
    }
    // Writes 8 bytes, the size given in the added row, and leaves the state as it was.
    void Final(unsigned char* out) override { std::copy(m_state.begin(), m_state.end(), out); }
    // The copy takes both the state and the length; without the length, the clone would go on at
    // the wrong position.
    std::unique_ptr<DigestContext> Clone() const override {
        return std::make_unique<Xor8Context>(*this);
    }

private:
    // Starts at zero, which makes the digest of the empty message sixteen zeros, as the added row
    // states.
    std::array<unsigned char, 8> m_state{};
    std::size_t m_length = 0;
};

// A row added to the table is walked with the others, with no other change:
// its row's menu, its name as a tag, its size as a bare digest's, the index
// that selects it, and its digests.
TEST(DigestAlgorithm, AnAddedRowIsWalkedWithTheOthers) {
    // Copies the rows, so the push_back below changes only this test's table.
    std::vector<DigestAlgorithm> table(DigestTable().begin(), DigestTable().end());
    // Index 15 is the next free one: the program's SHA row uses 0 to 14.
    table.push_back({HashRow::SHA, 15, "XOR8", 8, "0000000000000000",
                     [] { return std::unique_ptr<DigestContext>(new Xor8Context); }});
    // Taken after the push_back, which may move the rows to new storage. Another push_back later
    // would leave this reference, and the pointers compared with it, dangling.
    const DigestAlgorithm& added = table.back();

    std::vector<std::string_view> menu;
    for (const DigestAlgorithm* algorithm : RowAlgorithms(HashRow::SHA, table))
        menu.push_back(algorithm->name);
    ASSERT_EQ(menu.size(), 16u);
    EXPECT_EQ(menu.back(), "XOR8");
    EXPECT_EQ(RowAlgorithms(HashRow::MD, table).size(), 3u);
    EXPECT_EQ(FindDigestNamed("XOR8", table), &added);
    // XXH3-64 of the same size is taken only where named.
    EXPECT_EQ(FindDigestOfSize(8, table), &added);
    // MD5, MD4, MD2 and XXH128 all have 16 bytes; a bare size has to give MD5.
    EXPECT_EQ(FindDigestOfSize(16, table)->name, "MD5");
    // A tag need not be spelled as in the table: here the case differs and a hyphen is added.
    EXPECT_EQ(FindDigestTagged("xor-8", table), &added);
    EXPECT_EQ(&SelectDigest(HashRow::SHA, 15, table), &added);
    // Out of range now lands on the added row, the row's last.
    EXPECT_EQ(&SelectDigest(HashRow::SHA, 19, table), &added);
    EXPECT_EQ(Hash(added, ""), added.emptyDigest);
    // Nine bytes: the ninth, 'i', wraps round to position 0, where 0x61 ^ 0x69 = 0x08; 'b' to 'h'
    // stay as 62 to 68.
    EXPECT_EQ(Hash(added, "abcdefghi"), "0862636465666768"); // 'a' ^ 'i' first

    // The program's own table is as it was.
    EXPECT_EQ(RowAlgorithms(HashRow::SHA).size(), 15u);
    // Without a table argument the lookup uses the program's own table, which never received the
    // row.
    EXPECT_EQ(FindDigestNamed("XOR8"), nullptr);
}

TEST(DigestAlgorithm, OutOfRangeIndicesClampToLastRow) {
    // Index 2 is the row's real last one; the others lie outside. A negative index also goes to
    // the last row, not to the first.
    for (int index : {2, 3, -1, 7, 1 << 30}) {
        SCOPED_TRACE("MD index " + std::to_string(index));
        EXPECT_EQ(SelectDigest(HashRow::MD, index).name, "MD2");
        EXPECT_EQ(Hash(HashRow::MD, index, "abc"), "DA853B0D3F88D99B30283A69E6DED6BB");
    }
    for (int index : {14, 15, -1, 1 << 30}) {
        SCOPED_TRACE("SHA index " + std::to_string(index));
        EXPECT_EQ(SelectDigest(HashRow::SHA, index).name, "XXH128");
    }
}

TEST(DigestAlgorithm, ContextsStreamLikeOneCall) {
    // Feeding in pieces must equal one update: the file pass relies on it.
    std::string message(1000, '\0');
    // The bytes run through all 256 values before repeating, since 7 is odd, so a piece that is
    // dropped, repeated or misplaced is likely to change the digest.
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<char>(i * 7 + 3);
    for (const DigestAlgorithm& algorithm : DigestTable()) {
        const DigestAlgorithm* row = &algorithm;
        SCOPED_TRACE(std::string(row->name));
        auto context = row->create();
        ASSERT_NE(context, nullptr);
        const auto* bytes = reinterpret_cast<const unsigned char*>(message.data());
        // The pieces are 1, 500 and 499 bytes long. The cuts, at 1 and 501, fall on no block edge,
        // so a context must keep a partly filled block between updates.
        context->Update(bytes, 1);
        context->Update(bytes + 1, 500);
        context->Update(bytes + 501, message.size() - 501);
        std::vector<unsigned char> digest(row->digestSize);
        context->Final(digest.data());
        EXPECT_TRUE(context->Good());
        std::string hex;
        for (unsigned char b : digest) {
            static const char* digits = "0123456789ABCDEF";
            // The high half of the byte comes first: 0xA9 becomes "A9".
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        EXPECT_EQ(hex, Hash(*row, message));
    }
}

TEST(DigestAlgorithm, AClonedContextGoesOnOnItsOwn) {
    // A remembered state must give the digest of what came before it plus
    // whatever follows, whatever the original does afterwards.
    const std::string head(300, 'h');
    for (const DigestAlgorithm& algorithm : DigestTable()) {
        const DigestAlgorithm* row = &algorithm;
        SCOPED_TRACE(std::string(row->name));
        auto original = row->create();
        ASSERT_NE(original, nullptr);
        // 300 bytes leave 44 over after whole blocks of 64 or of 128, so for hashes with those
        // block sizes the clone must also carry a partly filled block.
        original->Update(reinterpret_cast<const unsigned char*>(head.data()), head.size());
        auto clone = original->Clone();
        ASSERT_NE(clone, nullptr);
        // Feeds the tail and finalizes, which ends the use of that context; each of the three
        // contexts below is finished just once.
        auto finish = [row](DigestContext& context, const std::string& tail) {
            context.Update(reinterpret_cast<const unsigned char*>(tail.data()), tail.size());
            std::vector<unsigned char> digest(row->digestSize);
            context.Final(digest.data());
            EXPECT_TRUE(context.Good());
            return HexUpper(digest.data(), digest.size());
        };
        // Taken before any of the three goes on, so that all start from the same 300 bytes.
        auto cloneOfClone = clone->Clone();
        ASSERT_NE(cloneOfClone, nullptr);
        // The original is finished first: a clone that shared its state instead of copying it
        // would give a wrong digest in the checks that follow.
        EXPECT_EQ(finish(*original, "one tail"), Hash(*row, head + "one tail"));
        EXPECT_EQ(finish(*clone, "another"), Hash(*row, head + "another"));
        // An empty tail adds nothing, so the result must be the digest of the head alone, though
        // the original and the first clone have already gone on.
        EXPECT_EQ(finish(*cloneOfClone, ""), Hash(*row, head));
    }
}

} // namespace
