#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <tuple>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Several messages' blocks side by side, one message per 32-bit lane of a
// 512-bit register: a folder of small files costs one block function's time
// for sixteen of them. Each lane runs its own count of 64-byte blocks; a lane
// whose blocks are done keeps its state.
constexpr std::size_t kWideLaneCount = 16;

template <typename State> struct WideLane {
    const std::uint8_t* blocks = nullptr;
    std::size_t count = 0;
    State state{};
};

template <typename State>
using StateWords = std::uint32_t[std::tuple_size_v<State>][kWideLaneCount];

// The lanes' states word by word (words[i][l] is word i of lane l), ready to
// load into registers; returns the most blocks any lane has.
template <typename State>
std::size_t StatesByWord(std::span<const WideLane<State>> lanes, StateWords<State>& words) {
    std::size_t longest = 0;
    for (std::size_t l = 0; l < lanes.size(); ++l) {
        for (std::size_t i = 0; i < std::tuple_size_v<State>; ++i)
            words[i][l] = lanes[l].state[i];
        longest = std::max(longest, lanes[l].count);
    }
    return longest;
}

template <typename State>
void StatesFromWords(std::span<WideLane<State>> lanes, const StateWords<State>& words) {
    for (std::size_t l = 0; l < lanes.size(); ++l)
        for (std::size_t i = 0; i < std::tuple_size_v<State>; ++i)
            lanes[l].state[i] = words[i][l];
}

#if defined(__x86_64__)
// Block `block` of every lane that has one, as sixteen registers of message
// words (register k holds word k of each lane, as the bytes lie in memory);
// returns the lanes that had one. The blocks are staged side by side so that
// one gather takes a word of each.
template <typename State>
[[gnu::always_inline, gnu::target("avx512f")]] inline __mmask16
LoadBlockWords(std::span<const WideLane<State>> lanes, std::size_t block,
               std::uint8_t (&staged)[kWideLaneCount][64], __m512i (&words)[16]) {
    __mmask16 running = 0;
    for (std::size_t l = 0; l < lanes.size(); ++l)
        if (block < lanes[l].count) {
            running = static_cast<__mmask16>(running | (1u << l));
            _mm512_store_si512(staged[l], _mm512_loadu_si512(lanes[l].blocks + 64 * block));
        }
    const __m512i laneOffsets =
        _mm512_setr_epi32(0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240);
    // The masked gather, every lane on, names its pass-through source: GCC 12
    // warns of the undefined one the plain form uses.
    for (int k = 0; k < 16; ++k)
        words[k] = _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF,
                                               _mm512_add_epi32(laneOffsets, _mm512_set1_epi32(k)),
                                               staged, 4);
    return running;
}
#endif
