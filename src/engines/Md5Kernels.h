#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// MD5's block function (RFC 1321) over whole 64-byte blocks. OpenSSL's
// general-purpose code spends five cycles on most of the 64 dependent steps;
// AVX-512VL's three-input logic instruction evaluates each step's boolean
// function in one, so every step costs four and MD5 runs about a fifth faster.
using Md5State = std::array<std::uint32_t, 4>;

constexpr Md5State kMd5InitialState = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// True where the processor (and the system) offers AVX-512F with VL.
bool Md5HasTernaryLogic();
// Folds `count` blocks into `state`; only to be called where
// Md5HasTernaryLogic() holds.
void Md5BlocksTernaryLogic(Md5State& state, const std::uint8_t* blocks, std::size_t count);
