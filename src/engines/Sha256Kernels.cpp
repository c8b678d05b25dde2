#include "engines/Sha256Kernels.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
#define QUORBIX_SHA256_X86 1
#endif

#ifdef QUORBIX_SHA256_X86
namespace {

constexpr std::uint32_t kRound[64] = {
    0x428A2F98, 0x71374491, 0xB5C0FBCF, 0xE9B5DBA5, 0x3956C25B, 0x59F111F1, 0x923F82A4, 0xAB1C5ED5,
    0xD807AA98, 0x12835B01, 0x243185BE, 0x550C7DC3, 0x72BE5D74, 0x80DEB1FE, 0x9BDC06A7, 0xC19BF174,
    0xE49B69C1, 0xEFBE4786, 0x0FC19DC6, 0x240CA1CC, 0x2DE92C6F, 0x4A7484AA, 0x5CB0A9DC, 0x76F988DA,
    0x983E5152, 0xA831C66D, 0xB00327C8, 0xBF597FC7, 0xC6E00BF3, 0xD5A79147, 0x06CA6351, 0x14292967,
    0x27B70A85, 0x2E1B2138, 0x4D2C6DFC, 0x53380D13, 0x650A7354, 0x766A0ABB, 0x81C2C92E, 0x92722C85,
    0xA2BFE8A1, 0xA81A664B, 0xC24B8B70, 0xC76C51A3, 0xD192E819, 0xD6990624, 0xF40E3585, 0x106AA070,
    0x19A4C116, 0x1E376C08, 0x2748774C, 0x34B0BCB5, 0x391C0CB3, 0x4ED8AA4A, 0x5B9CCA4F, 0x682E6FF3,
    0x748F82EE, 0x78A5636F, 0x84C87814, 0x8CC70208, 0x90BEFFFA, 0xA4506CEB, 0xBEF9A3F7, 0xC67178F2};

// The masked forms, with every lane on, name their pass-through source: GCC
// 12 warns of the undefined one the plain forms use.
template <int N> [[gnu::always_inline, gnu::target("avx512f")]] inline __m512i Ror(__m512i x) {
    return _mm512_mask_ror_epi32(x, 0xFFFF, x, N);
}
template <int N> [[gnu::always_inline, gnu::target("avx512f")]] inline __m512i Shr(__m512i x) {
    return _mm512_mask_srli_epi32(x, 0xFFFF, x, N);
}
// Three-input XOR in one instruction (truth table 0x96).
[[gnu::always_inline, gnu::target("avx512f")]] inline __m512i Xor3(__m512i a, __m512i b,
                                                                   __m512i c) {
    return _mm512_ternarylogic_epi32(a, b, c, 0x96);
}

} // namespace
#endif

bool Sha256HasWideLanes() {
#ifdef QUORBIX_SHA256_X86
    // The check includes the system's consent to the AVX-512 register state.
    static const bool supported = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    }();
    return supported;
#else
    return false;
#endif
}

#ifdef QUORBIX_SHA256_X86
[[gnu::target("avx512f,avx512bw")]] void Sha256BlocksWideLanes(std::span<Sha256Lane> lanes) {
    const std::size_t used = std::min(lanes.size(), kSha256LaneCount);
    alignas(64) std::uint32_t state[8][kSha256LaneCount] = {};
    std::size_t longest = 0;
    for (std::size_t l = 0; l < used; ++l) {
        for (std::size_t i = 0; i < 8; ++i)
            state[i][l] = lanes[l].state[i];
        longest = std::max(longest, lanes[l].count);
    }
    __m512i s[8];
    for (std::size_t i = 0; i < 8; ++i)
        s[i] = _mm512_load_si512(state[i]);
    // The lanes' blocks side by side, each word turned to the processor's
    // byte order, so that one gather takes a word of each.
    alignas(64) std::uint8_t staged[kSha256LaneCount][64] = {};
    const __m512i bigEndian = _mm512_set_epi8(
        60, 61, 62, 63, 56, 57, 58, 59, 52, 53, 54, 55, 48, 49, 50, 51, 44, 45, 46, 47, 40, 41, 42,
        43, 36, 37, 38, 39, 32, 33, 34, 35, 28, 29, 30, 31, 24, 25, 26, 27, 20, 21, 22, 23, 16, 17,
        18, 19, 12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    const __m512i laneOffsets =
        _mm512_setr_epi32(0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240);
    for (std::size_t block = 0; block < longest; ++block) {
        __mmask16 running = 0;
        for (std::size_t l = 0; l < used; ++l)
            if (block < lanes[l].count) {
                running = static_cast<__mmask16>(running | (1u << l));
                _mm512_store_si512(
                    staged[l], _mm512_shuffle_epi8(_mm512_loadu_si512(lanes[l].blocks + 64 * block),
                                                   bigEndian));
            }
        __m512i w[16];
        for (int k = 0; k < 16; ++k)
            w[k] = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF,
                                               _mm512_add_epi32(laneOffsets, _mm512_set1_epi32(k)),
                                               staged, 4);
        __m512i a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
#pragma GCC unroll 64
        for (int t = 0; t < 64; ++t) {
            if (t >= 16) {
                const __m512i w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const __m512i sigma0 = Xor3(Ror<7>(w15), Ror<18>(w15), Shr<3>(w15));
                const __m512i sigma1 = Xor3(Ror<17>(w2), Ror<19>(w2), Shr<10>(w2));
                w[t & 15] = _mm512_add_epi32(_mm512_add_epi32(w[t & 15], sigma0),
                                             _mm512_add_epi32(w[(t - 7) & 15], sigma1));
            }
            const __m512i t1 = _mm512_add_epi32(
                _mm512_add_epi32(h, Xor3(Ror<6>(e), Ror<11>(e), Ror<25>(e))),
                _mm512_add_epi32(
                    _mm512_ternarylogic_epi32(e, f, g, 0xCA),
                    _mm512_add_epi32(w[t & 15], _mm512_set1_epi32(static_cast<int>(kRound[t])))));
            const __m512i t2 = _mm512_add_epi32(Xor3(Ror<2>(a), Ror<13>(a), Ror<22>(a)),
                                                _mm512_ternarylogic_epi32(a, b, c, 0xE8));
            h = g;
            g = f;
            f = e;
            e = _mm512_add_epi32(d, t1);
            d = c;
            c = b;
            b = a;
            a = _mm512_add_epi32(t1, t2);
        }
        // A lane past its last block keeps the state it ended with.
        const __m512i rounds[8] = {a, b, c, d, e, f, g, h};
        for (std::size_t i = 0; i < 8; ++i)
            s[i] = _mm512_mask_add_epi32(s[i], running, s[i], rounds[i]);
    }
    for (std::size_t i = 0; i < 8; ++i)
        _mm512_store_si512(state[i], s[i]);
    for (std::size_t l = 0; l < used; ++l)
        for (std::size_t i = 0; i < 8; ++i)
            lanes[l].state[i] = state[i][l];
}
#else
void Sha256BlocksWideLanes(std::span<Sha256Lane>) {
    std::abort(); // unreachable: Sha256HasWideLanes() is false here
}
#endif
