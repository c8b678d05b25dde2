#include "engines/Md5Context.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using Digest = std::array<unsigned char, 16>;

Digest OpenSslMd5(const std::uint8_t* data, std::size_t length) {
    Digest digest{};
    unsigned int written = 0;
    EXPECT_EQ(EVP_Digest(data, length, digest.data(), &written, EVP_md5(), nullptr), 1);
    return digest;
}

class Md5ContextTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Md5HasTernaryLogic())
            GTEST_SKIP() << "this processor lacks AVX-512VL; MD5 runs on OpenSSL here";
    }
};

// Every length over the padding's turning points (55/56 bytes into a block
// and the block edges), from every alignment, in one piece and cut in two.
TEST_F(Md5ContextTest, EqualsOpenSslOnEveryShortLengthAlignmentAndCut) {
    const std::vector<std::uint8_t> bytes = RandomBytes(300, 1);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length = 0; offset + length <= 200; ++length) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << " length " << length);
            const std::uint8_t* data = bytes.data() + offset;
            const Digest expected = OpenSslMd5(data, length);
            for (std::size_t cut : {std::size_t{0}, length / 3, length}) {
                Md5Context context;
                context.Update(data, cut);
                context.Update(data + cut, length - cut);
                Digest digest{};
                context.Final(digest.data());
                ASSERT_EQ(digest, expected) << "cut at " << cut;
            }
        }
    }
}

// A long message fed in uneven pieces, and a clone taken halfway that goes on
// with the same rest: both give OpenSSL's digest, the original unaffected.
TEST_F(Md5ContextTest, UnevenPiecesAndCloneGiveOpenSslsDigest) {
    const std::vector<std::uint8_t> bytes = RandomBytes(3 * 1024 * 1024 + 77, 2);
    const Digest expected = OpenSslMd5(bytes.data(), bytes.size());

    Md5Context context;
    std::unique_ptr<DigestContext> clone;
    std::mt19937 random(3);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const std::size_t piece = std::min<std::size_t>(random() % 100000, bytes.size() - done);
        context.Update(bytes.data() + done, piece);
        done += piece;
        if (!clone && done >= bytes.size() / 2) {
            clone = context.Clone();
            ASSERT_NE(clone, nullptr);
            clone->Update(bytes.data() + done, bytes.size() - done);
        }
    }
    Digest digest{}, cloneDigest{};
    context.Final(digest.data());
    clone->Final(cloneDigest.data());
    EXPECT_EQ(digest, expected);
    EXPECT_EQ(cloneDigest, expected);
}

} // namespace
