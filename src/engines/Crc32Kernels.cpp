#include "engines/Crc32Kernels.h"
#include "engines/CpuFeatures.h"
#include "engines/LittleEndian.h"

#include <bit>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QUORBIX_CRC_X86 1
#endif

namespace {

constexpr std::uint32_t kReflectedPoly = 0xEDB88320u;

using Tables = std::array<std::array<std::uint32_t, 256>, 16>;

// Table k maps a byte to its contribution when k zero bytes follow it, so one
// step can take sixteen bytes at once.
constexpr Tables MakeTables() {
    Tables tables{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 1u) ? (c >> 1) ^ kReflectedPoly : c >> 1;
        tables[0][i] = c;
    }
    for (std::size_t k = 1; k < tables.size(); ++k)
        for (std::size_t i = 0; i < 256; ++i)
            tables[k][i] = (tables[k - 1][i] >> 8) ^ tables[0][tables[k - 1][i] & 0xFFu];
    return tables;
}

constexpr Tables kTables = MakeTables();

#ifdef QUORBIX_CRC_X86

// Polynomials over GF(2) in the normal order: bit d is the coefficient of x^d.
// x^n mod P for P = x^32 + 0x04C11DB7.
constexpr std::uint32_t XPowModP(unsigned n) {
    std::uint64_t r = 1;
    for (unsigned i = 0; i < n; ++i) {
        r <<= 1;
        if (r & (std::uint64_t{1} << 32))
            r ^= 0x104C11DB7u;
    }
    return static_cast<std::uint32_t>(r);
}

constexpr std::uint32_t Reflect32(std::uint32_t v) {
    std::uint32_t r = 0;
    for (int i = 0; i < 32; ++i)
        if (v & (1u << i))
            r |= 1u << (31 - i);
    return r;
}

// A 128-bit lane loaded from memory holds the message reflected: bit p is the
// coefficient of x^(127 - p), the low 64 bits being the earlier (higher) half.
// Multiplying a reflected 64-bit half by a constant whose bit k stands for
// x^(63 - k) gives a product whose bit p stands for x^(126 - p), one degree
// short of the lane's frame; hence the constant for "times x^n" is
// x^(n - 1) mod P, placed in the high 32 bits.
constexpr std::uint64_t TimesXPow(unsigned n) {
    return static_cast<std::uint64_t>(Reflect32(XPowModP(n - 1))) << 32;
}

// Moving a lane forward by `bits` multiplies its low half by x^(bits + 64)
// and its high half by x^bits.
struct FoldConstants {
    std::uint64_t low, high;
};
constexpr FoldConstants FoldBy(unsigned bits) {
    return {TimesXPow(bits + 64), TimesXPow(bits)};
}

constexpr FoldConstants kFold512 = FoldBy(512);
constexpr FoldConstants kFold128 = FoldBy(128);

__attribute__((target("pclmul,sse4.1"))) inline __m128i Load128(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// acc moved forward onto `next` (congruent mod P), plus next.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i acc, __m128i k, __m128i next) {
    __m128i low = _mm_clmulepi64_si128(acc, k, 0x00);
    __m128i high = _mm_clmulepi64_si128(acc, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("pclmul,sse4.1"))) std::uint32_t
ClmulFold(std::uint32_t reg, const std::uint8_t* p, std::size_t count) {
    const __m128i k4 =
        _mm_set_epi64x(static_cast<long long>(kFold512.high), static_cast<long long>(kFold512.low));
    const __m128i k1 =
        _mm_set_epi64x(static_cast<long long>(kFold128.high), static_cast<long long>(kFold128.low));

    // The register enters as the first four message bytes XOR-ed with it.
    __m128i x0 = _mm_xor_si128(Load128(p), _mm_cvtsi32_si128(static_cast<int>(reg)));
    __m128i x1 = Load128(p + 16);
    __m128i x2 = Load128(p + 32);
    __m128i x3 = Load128(p + 48);
    p += 64;
    count -= 64;

    while (count >= 64) {
        x0 = Fold(x0, k4, Load128(p));
        x1 = Fold(x1, k4, Load128(p + 16));
        x2 = Fold(x2, k4, Load128(p + 32));
        x3 = Fold(x3, k4, Load128(p + 48));
        p += 64;
        count -= 64;
    }

    x1 = Fold(x0, k1, x1);
    x2 = Fold(x1, k1, x2);
    x3 = Fold(x2, k1, x3);
    while (count >= 16) {
        x3 = Fold(x3, k1, Load128(p));
        p += 16;
        count -= 16;
    }

    // The lane is congruent to everything read so far; its CRC from a zero
    // register is that of the whole prefix. The tail follows as usual.
    alignas(16) std::uint8_t lane[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lane), x3);
    reg = Crc32UpdateSlicing(0, lane, sizeof lane);
    return Crc32UpdateSlicing(reg, p, count);
}

#endif

using UpdateFn = std::uint32_t (*)(std::uint32_t, const std::uint8_t*, std::size_t);

constexpr UpdateFn kCrc32Updates[] = {Crc32UpdateSlicing, Crc32UpdateClmul};

} // namespace

const std::array<std::uint32_t, 256>& Crc32StandardTable() {
    return kTables[0];
}

std::uint32_t Crc32UpdateBytewise(std::uint32_t reg, const std::uint8_t* data, std::size_t count) {
    const auto& table = kTables[0];
    for (std::size_t i = 0; i < count; ++i)
        reg = (reg >> 8) ^ table[(reg ^ data[i]) & 0xFFu];
    return reg;
}

std::uint32_t Crc32UpdateSlicing(std::uint32_t reg, const std::uint8_t* data, std::size_t count) {
    const auto& t = kTables;
    while (count >= 16) {
        std::uint32_t w0 = LoadLe32(data) ^ reg;
        std::uint32_t w1 = LoadLe32(data + 4);
        std::uint32_t w2 = LoadLe32(data + 8);
        std::uint32_t w3 = LoadLe32(data + 12);
        reg = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^
              t[12][w0 >> 24] ^ t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^
              t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^ t[7][w2 & 0xFF] ^ t[6][(w2 >> 8) & 0xFF] ^
              t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^ t[3][w3 & 0xFF] ^ t[2][(w3 >> 8) & 0xFF] ^
              t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        data += 16;
        count -= 16;
    }
    return Crc32UpdateBytewise(reg, data, count);
}

std::uint32_t Crc32UpdateClmul(std::uint32_t reg, const std::uint8_t* data, std::size_t count) {
#ifdef QUORBIX_CRC_X86
    if (count >= 64 && Crc32HasClmul())
        return ClmulFold(reg, data, count);
#endif
    return Crc32UpdateSlicing(reg, data, count);
}

bool Crc32HasClmul() {
    return Cpu().pclmul && Cpu().sse41;
}

const KernelChoice& Crc32KernelChoice() {
    static const KernelChoice choice = [] {
        auto updateWith = [](UpdateFn update) {
            return [update](const std::uint8_t* data, std::size_t size) {
                volatile std::uint32_t reg = update(0xFFFFFFFFu, data, size);
                (void)reg;
            };
        };
        const KernelCandidate candidates[] = {
            {"table", "slicing tables", true, updateWith(kCrc32Updates[0])},
            {"clmul", "carry-less multiply folding", Crc32HasClmul(), updateWith(kCrc32Updates[1])},
        };
        return RaceKernels(candidates, KernelForcing("QUORBIX_CRC32_KERNEL"));
    }();
    return choice;
}

std::uint32_t Crc32Update(std::uint32_t reg, const std::uint8_t* data, std::size_t count) {
    static const UpdateFn update = kCrc32Updates[Crc32KernelChoice().chosen];
    return update(reg, data, count);
}
