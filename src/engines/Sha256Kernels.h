#pragma once
#include "engines/WideLane.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// SHA-256's block function (FIPS 180-4) over several messages at once, one
// per 32-bit lane of a 512-bit register: OpenSSL runs one message at a time
// (with the processor's SHA instructions where there are some), and a folder
// of small files is many messages. Raced against OpenSSL on the running
// machine, as the MD5 kernels are.
using Sha256State = std::array<std::uint32_t, 8>;

constexpr Sha256State kSha256InitialState = {0x6A09E667u, 0xBB67AE85u, 0x3C6EF372u, 0xA54FF53Au,
                                             0x510E527Fu, 0x9B05688Cu, 0x1F83D9ABu, 0x5BE0CD19u};

// SHA-256 of several messages at once (see WideLane.h).
using Sha256Lane = WideLane<Sha256State>;
// True where the processor (and the system) offers AVX-512F and AVX-512BW.
bool Sha256HasWideLanes();
// At most kWideLaneCount lanes; only to be called where Sha256HasWideLanes()
// holds.
void Sha256BlocksWideLanes(std::span<Sha256Lane> lanes);
