#include "engines/Blake3Context.h"
#include "engines/HexText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <blake3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kLongest = 70000;

std::vector<unsigned char> Message(std::size_t size) {
    std::vector<unsigned char> bytes(size);
    std::uint32_t x = 2463534242u;
    for (unsigned char& byte : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        byte = static_cast<unsigned char>(x);
    }
    return bytes;
}

// The library's own hasher in one update.
std::string Reference(const unsigned char* data, std::size_t size) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    blake3_hasher_update(&hasher, data, size);
    unsigned char digest[BLAKE3_OUT_LEN];
    blake3_hasher_finalize(&hasher, digest, sizeof digest);
    return HexUpper(digest, sizeof digest);
}

// Updates of the sizes `cuts` gives in turn, as many as the message needs.
std::string Streamed(Blake3Context& context, const unsigned char* data, std::size_t size,
                     const std::vector<std::size_t>& cuts) {
    std::size_t at = 0;
    for (std::size_t i = 0; at < size; ++i) {
        const std::size_t take = std::min(cuts[i % cuts.size()], size - at);
        context.Update(data + at, take);
        at += take;
    }
    unsigned char digest[BLAKE3_OUT_LEN];
    context.Final(digest);
    return HexUpper(digest, sizeof digest);
}

std::string Lower(std::string hex) {
    for (char& c : hex)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return hex;
}

// Cuts of the reads: whole, and odd sizes that wander over every offset;
// at the edges of blocks and chunks also a first byte alone, and cuts at
// and across the edges.
const std::vector<std::vector<std::size_t>> kEveryLengthCuts = {{kLongest}, {333, 2900, 17, 8192}};
const std::vector<std::vector<std::size_t>> kEdgeCuts = {
    {1, kLongest}, {64}, {1024}, {1023, 1025}, {4097, 65}};

// Every length up to 70,000 bytes: the subtrees pushed by hand (shared out
// from the smallest update on) give what the library's own update gives,
// and so does the context on one core. The lengths are shared among a few
// threads, as the pool is in the program.
TEST(Blake3Context, EveryLengthAtEveryCutAsTheLibrary) {
    const std::vector<unsigned char> message = Message(kLongest);
    constexpr std::size_t kThreads = 4;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (std::size_t length = t; length <= kLongest && failures[t].empty();
                 length += kThreads) {
                const std::string expected = Reference(message.data(), length);
                const bool edge = length < 2100 || (length + 1) % 64 <= 2;
                for (const auto* cutSet : {&kEveryLengthCuts, &kEdgeCuts}) {
                    if (cutSet == &kEdgeCuts && !edge)
                        continue;
                    for (const std::vector<std::size_t>& cuts : *cutSet) {
                        Blake3Context shared(1);
                        if (Streamed(shared, message.data(), length, cuts) != expected)
                            failures[t] = "length " + std::to_string(length) + ", cut " +
                                          std::to_string(cuts.front());
                    }
                }
                if (length % 1021 == 0) {
                    Blake3Context oneCore(Blake3Context::kOneCore);
                    if (Streamed(oneCore, message.data(), length, {777}) != expected)
                        failures[t] = "length " + std::to_string(length) + " on one core";
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& failure : failures)
        EXPECT_EQ(failure, "");
}

// b3sum, where installed, agrees at every block and chunk edge (a byte
// either side) up to 70,000 bytes.
TEST(Blake3Context, AsB3sumAtEveryBlockEdge) {
    if (std::system("command -v b3sum >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "b3sum is not installed";
    const std::vector<unsigned char> message = Message(kLongest);
    TempDir dir;
    std::map<std::string, std::string> expected;
    std::string names;
    for (std::size_t edge = 0; edge <= kLongest; edge += 64)
        for (std::size_t length : {edge - 1, edge, edge + 1}) {
            if ((edge == 0 && length != 0) || length > kLongest)
                continue;
            const std::string name = std::to_string(length);
            dir.Write(name, std::string(message.begin(), message.begin() + length));
            Blake3Context context(1);
            expected[name] = Lower(Streamed(context, message.data(), length, {1000}));
            names += " " + name;
        }
    const std::string command = "cd '" + dir.Path() + "' && b3sum" + names;
    std::unique_ptr<FILE, int (*)(FILE*)> out(popen(command.c_str(), "r"), pclose);
    ASSERT_NE(out, nullptr);
    char line[256];
    std::size_t checked = 0;
    while (std::fgets(line, sizeof line, out.get())) {
        std::string text(line);
        ASSERT_GT(text.size(), 66u) << text;
        const std::string name = text.substr(66, text.find('\n') - 66);
        EXPECT_EQ(text.substr(0, 64), expected[name]) << "length " << name;
        ++checked;
    }
    EXPECT_EQ(checked, expected.size());
}

// A clone taken between the cuts goes on by itself; the original is untouched.
TEST(Blake3Context, ACloneGoesOnOnItsOwnAcrossSharedUpdates) {
    const std::vector<unsigned char> message = Message(600000);
    Blake3Context original;
    original.Update(message.data(), 300000);
    const std::unique_ptr<DigestContext> clone = original.Clone();
    ASSERT_NE(clone, nullptr);
    original.Update(message.data() + 300000, 300000);
    clone->Update(message.data() + 300000, 1000);
    unsigned char digest[BLAKE3_OUT_LEN];
    original.Final(digest);
    EXPECT_EQ(HexUpper(digest, sizeof digest), Reference(message.data(), 600000));
    clone->Final(digest);
    EXPECT_EQ(HexUpper(digest, sizeof digest), Reference(message.data(), 301000));
}

} // namespace
