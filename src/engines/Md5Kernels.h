#pragma once
#include "engines/WideLane.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// MD5's block function (RFC 1321) over whole 64-byte blocks, in two
// hand-written forms that race OpenSSL's on the running machine (see the
// digest table), and a third over several messages at once that races one
// message after another: which one wins depends on the processor, not on its
// feature bits.
using Md5State = std::array<std::uint32_t, 4>;
using Md5BlockFunction = void (*)(Md5State& state, const std::uint8_t* blocks, std::size_t count);

constexpr Md5State kMd5InitialState = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// General-purpose registers, for any processor; the boolean functions are
// arranged so that less of each step waits for the previous one.
void Md5BlocksScalar(Md5State& state, const std::uint8_t* blocks, std::size_t count);

// True where the processor (and the system) offers AVX-512F with VL.
bool Md5HasTernaryLogic();
// The state in vector registers, where the three-input logic instruction
// evaluates each step's boolean function in one; only to be called where
// Md5HasTernaryLogic() holds.
void Md5BlocksTernaryLogic(Md5State& state, const std::uint8_t* blocks, std::size_t count);

// MD5 of several messages at once (see WideLane.h).
using Md5Lane = WideLane<Md5State>;
// True where the processor (and the system) offers AVX-512F.
bool Md5HasWideLanes();
// At most kWideLaneCount lanes; only to be called where Md5HasWideLanes() holds.
void Md5BlocksWideLanes(std::span<Md5Lane> lanes);
