#include "engines/Md5Kernels.h"
#include "engines/CpuFeatures.h"
#include "engines/LittleEndian.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define QUORBIX_MD5_X86 1
#endif

namespace {

constexpr std::uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391};

constexpr int kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// The message word step `i` reads.
constexpr std::size_t WordOf(int i) {
    switch (i / 16) {
    case 0:
        return i;
    case 1:
        return (5 * i + 1) % 16;
    case 2:
        return (3 * i + 5) % 16;
    default:
        return (7 * i) % 16;
    }
}

// One step in general-purpose registers. Only the parts of f that read b sit
// on the chain from one step to the next: F as d ^ (b & (c ^ d)) computes
// c ^ d early, and G as (b & d) + (c & ~d) (the two never share a set bit,
// so + equals |) adds c & ~d to the sum before b is known. The empty asm
// keeps the compiler from folding that add back behind b & d.
template <int I>
[[gnu::always_inline]] inline void ScalarStep(std::uint32_t& a, std::uint32_t b, std::uint32_t c,
                                              std::uint32_t d, const std::uint32_t* words) {
    std::uint32_t sum = a + words[WordOf(I)] + kSine[I];
    if constexpr (I < 16) {
        sum += d ^ (b & (c ^ d));
    } else if constexpr (I < 32) {
        sum += c & ~d;
        asm("" : "+r"(sum));
        sum += b & d;
    } else if constexpr (I < 48) {
        sum += b ^ c ^ d;
    } else {
        sum += c ^ (b | ~d);
    }
    a = std::rotl(sum, kShift[I / 16][I % 4]) + b;
}

template <int I>
[[gnu::always_inline]] inline void ScalarSteps(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c,
                                               std::uint32_t& d, const std::uint32_t* words) {
    if constexpr (I < 64) {
        ScalarStep<I>(a, b, c, d, words);
        ScalarStep<I + 1>(d, a, b, c, words);
        ScalarStep<I + 2>(c, d, a, b, words);
        ScalarStep<I + 3>(b, c, d, a, words);
        ScalarSteps<I + 4>(a, b, c, d, words);
    }
}

#ifdef QUORBIX_MD5_X86
// Truth tables for vpternlogd with operands (b, c, d): bit (b<<2 | c<<1 | d)
// of the immediate is the function's value.
//   F = (b & c) | (~b & d), G = (b & d) | (c & ~d), H = b ^ c ^ d, I = c ^ (b | ~d)
constexpr int kLogic[4] = {0xCA, 0xE4, 0x96, 0x39};

// One step: a = b + ((a + K[i] + X[k] + f(b, c, d)) <<< s). The values live in
// lane 0 of vector registers, where add, three-input logic and rotate each
// take one cycle.
template <int I>
[[gnu::always_inline, gnu::target("avx512f,avx512vl")]] inline void
Step(__m128i& a, __m128i b, __m128i c, __m128i d, const std::uint8_t* block) {
    std::uint32_t word;
    std::memcpy(&word, block + sizeof word * WordOf(I), sizeof word);
    __m128i sum = _mm_add_epi32(a, _mm_cvtsi32_si128(static_cast<int>(word + kSine[I])));
    // a + K + X is ready long before b; the empty asm stops the compiler from
    // reassociating the adds, which would put them on the chain through b.
    asm("" : "+v"(sum));
    sum = _mm_add_epi32(sum, _mm_ternarylogic_epi32(b, c, d, kLogic[I / 16]));
    sum = _mm_rol_epi32(sum, kShift[I / 16][I % 4]);
    a = _mm_add_epi32(sum, b);
}

// The rotation of ScalarSteps, written again here and for the wide steps
// below: these steps inline only into code built for AVX-512, and the scalar
// ones must never be.
template <int I>
[[gnu::always_inline, gnu::target("avx512f,avx512vl")]] inline void
Steps(__m128i& a, __m128i& b, __m128i& c, __m128i& d, const std::uint8_t* block) {
    if constexpr (I < 64) {
        Step<I>(a, b, c, d, block);
        Step<I + 1>(d, a, b, c, block);
        Step<I + 2>(c, d, a, b, block);
        Step<I + 3>(b, c, d, a, block);
        Steps<I + 4>(a, b, c, d, block);
    }
}

// Sixteen messages' steps side by side: lane l of every register belongs to
// message l. `words[k]` holds message word k of every lane's current block.
template <int I>
[[gnu::always_inline, gnu::target("avx512f")]] inline void
WideStep(__m512i& a, __m512i b, __m512i c, __m512i d, const __m512i* words) {
    __m512i sum = _mm512_add_epi32(words[WordOf(I)], _mm512_set1_epi32(static_cast<int>(kSine[I])));
    sum = _mm512_add_epi32(sum, a);
    sum = _mm512_add_epi32(sum, _mm512_ternarylogic_epi32(b, c, d, kLogic[I / 16]));
    // The masked forms, with every lane on, name their pass-through source:
    // GCC 12 warns of the undefined one the plain forms use.
    sum = _mm512_mask_rol_epi32(sum, 0xFFFF, sum, kShift[I / 16][I % 4]);
    a = _mm512_add_epi32(sum, b);
}

template <int I>
[[gnu::always_inline, gnu::target("avx512f")]] inline void
WideSteps(__m512i& a, __m512i& b, __m512i& c, __m512i& d, const __m512i* words) {
    if constexpr (I < 64) {
        WideStep<I>(a, b, c, d, words);
        WideStep<I + 1>(d, a, b, c, words);
        WideStep<I + 2>(c, d, a, b, words);
        WideStep<I + 3>(b, c, d, a, words);
        WideSteps<I + 4>(a, b, c, d, words);
    }
}

#endif

} // namespace

void Md5BlocksScalar(Md5State& state, const std::uint8_t* blocks, std::size_t count) {
    auto [a, b, c, d] = state;
    for (; count > 0; --count, blocks += 64) {
        std::uint32_t words[16];
        for (std::size_t i = 0; i < 16; ++i)
            words[i] = LoadLe32(blocks + 4 * i);
        const std::uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
        ScalarSteps<0>(a, b, c, d, words);
        a += a0;
        b += b0;
        c += c0;
        d += d0;
    }
    state = {a, b, c, d};
}

bool Md5HasTernaryLogic() {
    return Cpu().avx512f && Cpu().avx512vl;
}

#ifdef QUORBIX_MD5_X86
[[gnu::target("avx512f,avx512vl")]] void
Md5BlocksTernaryLogic(Md5State& state, const std::uint8_t* blocks, std::size_t count) {
    __m128i a = _mm_cvtsi32_si128(static_cast<int>(state[0]));
    __m128i b = _mm_cvtsi32_si128(static_cast<int>(state[1]));
    __m128i c = _mm_cvtsi32_si128(static_cast<int>(state[2]));
    __m128i d = _mm_cvtsi32_si128(static_cast<int>(state[3]));
    for (; count > 0; --count, blocks += 64) {
        const __m128i a0 = a, b0 = b, c0 = c, d0 = d;
        Steps<0>(a, b, c, d, blocks);
        a = _mm_add_epi32(a, a0);
        b = _mm_add_epi32(b, b0);
        c = _mm_add_epi32(c, c0);
        d = _mm_add_epi32(d, d0);
    }
    state = {static_cast<std::uint32_t>(_mm_cvtsi128_si32(a)),
             static_cast<std::uint32_t>(_mm_cvtsi128_si32(b)),
             static_cast<std::uint32_t>(_mm_cvtsi128_si32(c)),
             static_cast<std::uint32_t>(_mm_cvtsi128_si32(d))};
}
#else
void Md5BlocksTernaryLogic(Md5State&, const std::uint8_t*, std::size_t) {
    std::abort(); // unreachable: Md5HasTernaryLogic() is false here
}
#endif

bool Md5HasWideLanes() {
    return Cpu().avx512f;
}

#ifdef QUORBIX_MD5_X86
[[gnu::target("avx512f")]] void Md5BlocksWideLanes(std::span<Md5Lane> lanes) {
    lanes = lanes.first(std::min(lanes.size(), kWideLaneCount));
    alignas(64) StateWords<Md5State> state = {};
    const std::size_t longest = StatesByWord<Md5State>(lanes, state);
    __m512i a = _mm512_load_si512(state[0]);
    __m512i b = _mm512_load_si512(state[1]);
    __m512i c = _mm512_load_si512(state[2]);
    __m512i d = _mm512_load_si512(state[3]);
    alignas(64) std::uint8_t staged[kWideLaneCount][64] = {};
    for (std::size_t block = 0; block < longest; ++block) {
        __m512i words[16];
        const __mmask16 running = LoadBlockWords<Md5State>(lanes, block, staged, words);
        const __m512i a0 = a, b0 = b, c0 = c, d0 = d;
        WideSteps<0>(a, b, c, d, words);
        // A lane past its last block keeps the state it ended with.
        a = _mm512_mask_add_epi32(a0, running, a, a0);
        b = _mm512_mask_add_epi32(b0, running, b, b0);
        c = _mm512_mask_add_epi32(c0, running, c, c0);
        d = _mm512_mask_add_epi32(d0, running, d, d0);
    }
    _mm512_store_si512(state[0], a);
    _mm512_store_si512(state[1], b);
    _mm512_store_si512(state[2], c);
    _mm512_store_si512(state[3], d);
    StatesFromWords<Md5State>(lanes, state);
}
#else
void Md5BlocksWideLanes(std::span<Md5Lane>) {
    std::abort(); // unreachable: Md5HasWideLanes() is false here
}
#endif
