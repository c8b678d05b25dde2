#pragma once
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

constexpr std::size_t kSha256LaneCount = 16;
struct Sha256Lane {
    const std::uint8_t* blocks = nullptr;
    std::size_t count = 0;
    Sha256State state = kSha256InitialState;
};
// True where the processor (and the system) offers AVX-512F and AVX-512BW.
bool Sha256HasWideLanes();
// At most kSha256LaneCount lanes, each its own count of 64-byte blocks; a
// lane whose blocks are done keeps its state. Only to be called where
// Sha256HasWideLanes() holds.
void Sha256BlocksWideLanes(std::span<Sha256Lane> lanes);
