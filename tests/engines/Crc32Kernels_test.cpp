/*
 * Pins the bytewise CRC-32 update to the published check value, then uses it as the reference for
 * the slicing, carry-less and dispatching routines. They share one signature and sit in one table
 * that the tests loop over, so a kernel added there gets the same checks. The routines take and
 * return the raw register: a computation starts from 0xFFFFFFFF, and the result is inverted only
 * where it is compared with a published CRC.
 */
#include "engines/Crc32Kernels.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

using Kernel = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

struct NamedKernel {
    const char* name;
    Kernel kernel;
};

const NamedKernel kFastKernels[] = {
    {"slicing", Crc32UpdateSlicing},
    {"clmul", Crc32UpdateClmul},
    {"dispatch", Crc32Update},
};

TEST(Crc32Kernels, StandardTableEntries) {
    const auto& table = Crc32StandardTable();
    EXPECT_EQ(table[0], 0u);
    EXPECT_EQ(table[1], 0x77073096u);
    // Index 128 has only bit 7 set: seven right shifts bring it to bit 0 and the eighth step XORs
    // in the reflected polynomial, so this entry is the polynomial itself.
    EXPECT_EQ(table[128], 0xEDB88320u);
    EXPECT_EQ(table[255], 0x2D02EF8Du);
}

TEST(Crc32Kernels, CheckValue) {
    const std::string digits = "123456789";
    const auto* data = reinterpret_cast<const std::uint8_t*>(digits.data());
    EXPECT_EQ(~Crc32UpdateBytewise(0xFFFFFFFFu, data, digits.size()), 0xCBF43926u);
    for (const NamedKernel& k : kFastKernels) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(~k.kernel(0xFFFFFFFFu, data, digits.size()), 0xCBF43926u);
    }
}

TEST(Crc32Kernels, FastPathsEqualTheBytewiseReferenceOnEveryLengthAndAlignment) {
    RecordProperty("carry_less_multiply", Crc32HasClmul() ? "yes" : "no");
    if (!Crc32HasClmul())
        std::cerr << "*** NOT TESTED ON THIS PROCESSOR: CRC-32 carry-less folding (it needs "
                     "PCLMULQDQ and SSE4.1); its entry runs the slicing tables here ***\n";
    // The furthest read ends at 15 + 300 = 315, inside the 400 bytes. Fixed seeds make a failure
    // repeatable.
    const std::vector<std::uint8_t> data = RandomBytes(400, 1);
    std::mt19937 engine(2);
    for (std::size_t alignment = 0; alignment < 16; ++alignment) {
        for (std::size_t length = 0; length <= 300; ++length) {
            // A random starting register covers states in the middle of a stream, not just the
            // usual initial one.
            std::uint32_t reg = static_cast<std::uint32_t>(engine());
            const std::uint8_t* start = data.data() + alignment;
            std::uint32_t expected = Crc32UpdateBytewise(reg, start, length);
            for (const NamedKernel& k : kFastKernels) {
                ASSERT_EQ(k.kernel(reg, start, length), expected)
                    << k.name << " length " << length << " alignment " << alignment;
            }
        }
    }
}

TEST(Crc32Kernels, FastPathsEqualTheReferenceOnLargeBuffers) {
    const std::vector<std::uint8_t> data = RandomBytes((3u << 20) + 64, 3);
    // The added 13 and 7 leave a tail that is no multiple of 16 bytes.
    for (std::size_t length : {std::size_t{4096}, std::size_t{65536 + 13},
                               std::size_t{(1u << 20) + 7}, std::size_t{3u << 20}}) {
        for (std::size_t alignment : {0, 1, 7, 15}) {
            const std::uint8_t* start = data.data() + alignment;
            std::uint32_t expected = Crc32UpdateBytewise(0xFFFFFFFFu, start, length);
            for (const NamedKernel& k : kFastKernels) {
                EXPECT_EQ(k.kernel(0xFFFFFFFFu, start, length), expected)
                    << k.name << " length " << length << " alignment " << alignment;
            }
        }
    }
}

TEST(Crc32Kernels, SplitAtEveryOffsetContinuesTheSameCrc) {
    const std::vector<std::uint8_t> data = RandomBytes(1000, 4);
    const std::uint32_t whole = Crc32UpdateBytewise(0xFFFFFFFFu, data.data(), data.size());
    for (const NamedKernel& k : kFastKernels) {
        // Both ends are included, so one of the two calls gets no bytes.
        for (std::size_t split = 0; split <= data.size(); ++split) {
            std::uint32_t reg = k.kernel(0xFFFFFFFFu, data.data(), split);
            reg = k.kernel(reg, data.data() + split, data.size() - split);
            ASSERT_EQ(reg, whole) << k.name << " split at " << split;
        }
    }
}

TEST(Crc32Kernels, ZeroLengthLeavesTheRegister) {
    const std::uint8_t byte = 0;
    for (const NamedKernel& k : kFastKernels)
        EXPECT_EQ(k.kernel(0x12345678u, &byte, 0), 0x12345678u) << k.name;
}

} // namespace
