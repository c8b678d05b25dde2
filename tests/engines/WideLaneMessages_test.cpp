#include "engines/DigestAlgorithm.h"
#include "engines/Md5Kernels.h"
#include "engines/Sha256Kernels.h"
#include "engines/WideLaneMessages.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <array>
#include <cstdint>
#include <iostream>
#include <vector>

namespace {

using Digest = std::array<unsigned char, kMaxDigestSize>;

// One algorithm that digests many messages at once, and OpenSSL's twin.
struct LanesCase {
    const char* name;
    void (*inLanes)(std::span<const WholeMessage>);
    bool (*runsHere)();
    const EVP_MD* (*reference)();
};

Digest OpenSslDigest(const EVP_MD* md, const std::uint8_t* data, std::size_t length) {
    Digest digest{};
    unsigned int written = 0;
    EXPECT_EQ(EVP_Digest(data, length, digest.data(), &written, md, nullptr), 1);
    return digest;
}

// Messages cut from one random buffer at the lengths given, each starting
// at an odd offset so that no lane's data is aligned.
struct Messages {
    std::vector<std::uint8_t> bytes;
    std::vector<WholeMessage> messages;
    std::vector<Digest> digests;

    explicit Messages(const std::vector<std::size_t>& lengths) : digests(lengths.size()) {
        std::size_t total = 0;
        for (const std::size_t length : lengths)
            total += length + 3;
        bytes = RandomBytes(total, 7);
        std::size_t at = 1;
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            messages.push_back({bytes.data() + at, lengths[i], digests[i].data()});
            at += lengths[i] + 3;
        }
    }
    void ExpectOpenSsls(const EVP_MD* md) const {
        for (std::size_t i = 0; i < messages.size(); ++i)
            EXPECT_EQ(digests[i], OpenSslDigest(md, messages[i].data, messages[i].size))
                << "message " << i << " of " << messages.size() << ", " << messages[i].size
                << " bytes";
    }
};

// Lengths over the padding's turning points (55/56 bytes into a block, the
// block edges) beside long ones, so that lanes end many blocks apart; and
// more messages than lanes, so that a call takes several turns, the last
// one with lanes left idle.
const std::vector<std::vector<std::size_t>> kLengthSets = {
    {0},
    {55, 56},
    {0, 1, 55, 56, 63, 64, 65, 119, 120, 127, 128, 4096, 100000},
    {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096,
     4096},
    [] {
        std::vector<std::size_t> lengths;
        for (std::size_t i = 0; i < 37; ++i)
            lengths.push_back(i * 211 % 5000);
        return lengths;
    }(),
};

class WideLaneMessages : public ::testing::TestWithParam<LanesCase> {};

TEST_P(WideLaneMessages, EqualOpenSslForEveryLengthMix) {
    if (!GetParam().runsHere()) {
        std::cerr << "*** NOT TESTED ON THIS PROCESSOR: " << GetParam().name
                  << " in AVX-512 lanes ***\n";
        GTEST_SKIP() << "this processor cannot run " << GetParam().name << " in AVX-512 lanes";
    }
    for (const std::vector<std::size_t>& lengths : kLengthSets) {
        SCOPED_TRACE(::testing::Message() << lengths.size() << " messages");
        Messages set(lengths);
        GetParam().inLanes(set.messages);
        set.ExpectOpenSsls(GetParam().reference());
    }
}

// What the table gives callers: whichever form won the race here.
TEST_P(WideLaneMessages, TheTablesManyAtOnceEqualsOpenSsl) {
    const DigestAlgorithm* algorithm = FindDigestNamed(GetParam().name);
    ASSERT_NE(algorithm, nullptr);
    ASSERT_NE(algorithm->digestMany, nullptr);
    for (const std::vector<std::size_t>& lengths : kLengthSets) {
        SCOPED_TRACE(::testing::Message() << lengths.size() << " messages");
        Messages set(lengths);
        EXPECT_TRUE(algorithm->digestMany(set.messages));
        set.ExpectOpenSsls(GetParam().reference());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Algorithms, WideLaneMessages,
    ::testing::Values(LanesCase{"MD5", Md5MessagesInWideLanes, Md5HasWideLanes, EVP_md5},
                      LanesCase{"SHA256", Sha256MessagesInWideLanes, Sha256HasWideLanes,
                                EVP_sha256}),
    [](const ::testing::TestParamInfo<LanesCase>& info) { return std::string(info.param.name); });

} // namespace
