/*
 * Hashes up to sixteen messages in step by keeping word i of every state in vector register i, so
 * one instruction advances all lanes by the same round. States are transposed into registers once,
 * run through as many blocks as the longest lane has, and transposed back at the end. The final
 * addition of each block is masked, which lets lanes of different lengths share the loop. Padding
 * is not added here: lanes must supply complete 64-byte blocks.
 */
#include "engines/Sha256Kernels.h"

#include "engines/CpuFeatures.h"

#include <algorithm>
#include <cstdlib>

#if defined(__x86_64__)
#include <immintrin.h>
// Builds for other processors get the aborting stub at the end, so callers still link.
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
// Unlike in Ror, the bits pushed out are lost and zeros come in.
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
    // The byte shuffle on 512-bit registers needs BW; the other vector steps need only F.
    return Cpu().avx512f && Cpu().avx512bw;
}

#ifdef QUORBIX_SHA256_X86
[[gnu::target("avx512f,avx512bw")]] void Sha256BlocksWideLanes(std::span<Sha256Lane> lanes) {
    // The arrays below have sixteen columns, so further lanes are left untouched.
    lanes = lanes.first(std::min(lanes.size(), kWideLaneCount));
    alignas(64) StateWords<Sha256State> state = {};
    const std::size_t longest = StatesByWord<Sha256State>(lanes, state);
    __m512i s[8];
    for (std::size_t i = 0; i < 8; ++i)
        s[i] = _mm512_load_si512(state[i]);
    alignas(64) std::uint8_t staged[kWideLaneCount][64] = {};
    // SHA-256 reads its words big-endian.
    const __m512i swapBytes = _mm512_set4_epi32(0x0C0D0E0F, 0x08090A0B, 0x04050607, 0x00010203);
    for (std::size_t block = 0; block < longest; ++block) {
        __m512i w[16];
        // A lane without this block contributes stale or zero words; its rounds still run, and the
        // mask discards them.
        const __mmask16 running = LoadBlockWords<Sha256State>(lanes, block, staged, w);
        // Reverses the bytes within each word: 61 62 63 80 in memory loads as 0x80636261 and
        // becomes 0x61626380.
        for (__m512i& word : w)
            word = _mm512_shuffle_epi8(word, swapBytes);
        __m512i a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
#pragma GCC unroll 64
        for (int t = 0; t < 64; ++t) {
            if (t >= 16) {
                const __m512i w15 = w[(t - 15) & 15], w2 = w[(t - 2) & 15];
                const __m512i sigma0 = Xor3(Ror<7>(w15), Ror<18>(w15), Shr<3>(w15));
                const __m512i sigma1 = Xor3(Ror<17>(w2), Ror<19>(w2), Shr<10>(w2));
                // The sixteen registers form a ring in which w[t & 15] still holds word t - 16. At
                // t = 16, w[0] gains sigma0 of w[1], w[9] and sigma1 of w[14].
                w[t & 15] = _mm512_add_epi32(_mm512_add_epi32(w[t & 15], sigma0),
                                             _mm512_add_epi32(w[(t - 7) & 15], sigma1));
            }
            // Truth table 0xCA picks f's bit where e is 1 and g's where it is 0.
            const __m512i t1 = _mm512_add_epi32(
                _mm512_add_epi32(h, Xor3(Ror<6>(e), Ror<11>(e), Ror<25>(e))),
                _mm512_add_epi32(
                    _mm512_ternarylogic_epi32(e, f, g, 0xCA),
                    _mm512_add_epi32(w[t & 15], _mm512_set1_epi32(static_cast<int>(kRound[t])))));
            // Truth table 0xE8 gives the majority of a, b and c.
            const __m512i t2 = _mm512_add_epi32(Xor3(Ror<2>(a), Ror<13>(a), Ror<22>(a)),
                                                _mm512_ternarylogic_epi32(a, b, c, 0xE8));
            // The shift runs from h down to a, so each register is copied before it is
            // overwritten; e needs the old d.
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
    StatesFromWords<Sha256State>(lanes, state);
}
#else
void Sha256BlocksWideLanes(std::span<Sha256Lane>) {
    std::abort(); // unreachable: Sha256HasWideLanes() is false here
}
#endif
