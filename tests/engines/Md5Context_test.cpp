#include "engines/Md5Context.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <iostream>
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

struct BlockFunctionCase {
    const char* name;
    Md5BlockFunction blocks;
    bool runsHere;
};

// Every block function the digest table may pick. One this processor cannot
// run is reported as untested here, not passed over in silence.
class Md5ContextTest : public ::testing::TestWithParam<BlockFunctionCase> {
protected:
    void SetUp() override {
        if (!GetParam().runsHere) {
            std::cerr << "*** NOT TESTED ON THIS PROCESSOR: MD5 " << GetParam().name
                      << " block function (it needs AVX-512F and AVX-512VL) ***\n";
            GTEST_SKIP() << "this processor cannot run the " << GetParam().name
                         << " block function";
        }
    }
    Md5BlockFunction Blocks() const { return GetParam().blocks; }
};

// Every length over the padding's turning points (55/56 bytes into a block
// and the block edges), from every alignment, in one piece and cut in two.
TEST_P(Md5ContextTest, EqualsOpenSslOnEveryShortLengthAlignmentAndCut) {
    const std::vector<std::uint8_t> bytes = RandomBytes(300, 1);
    for (std::size_t offset = 0; offset < 8; ++offset) {
        for (std::size_t length = 0; offset + length <= 200; ++length) {
            SCOPED_TRACE(::testing::Message() << "offset " << offset << " length " << length);
            const std::uint8_t* data = bytes.data() + offset;
            const Digest expected = OpenSslMd5(data, length);
            for (std::size_t cut : {std::size_t{0}, length / 3, length}) {
                Md5Context context(Blocks());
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
TEST_P(Md5ContextTest, UnevenPiecesAndCloneGiveOpenSslsDigest) {
    const std::vector<std::uint8_t> bytes = RandomBytes(3 * 1024 * 1024 + 77, 2);
    const Digest expected = OpenSslMd5(bytes.data(), bytes.size());

    Md5Context context(Blocks());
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

INSTANTIATE_TEST_SUITE_P(
    BlockFunctions, Md5ContextTest,
    ::testing::Values(BlockFunctionCase{"scalar", Md5BlocksScalar, true},
                      BlockFunctionCase{"avx512vl", Md5BlocksTernaryLogic, Md5HasTernaryLogic()}),
    [](const ::testing::TestParamInfo<BlockFunctionCase>& info) { return info.param.name; });

} // namespace
