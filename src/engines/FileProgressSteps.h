#pragma once
#include <cstdint>

// Where a file pass shows its progress. A digest pass counts 32 KiB blocks
// and draws a box every 512 of them (16 MiB), to its share of the whole bar;
// the CRC pass draws one after every whole 32 MiB chunk, up to half the bar.
// The box x depends only on how far the pass has got, so a pass running
// ahead of the display can be shown later with the same boxes.

constexpr std::uint64_t kDigestBlockBytes = 32'768;
constexpr std::uint64_t kDigestStepBytes = 512 * kDigestBlockBytes;
constexpr std::uint64_t kCrcStepBytes = 33'554'432;

// The box after `done` bytes (a whole number of steps) of a `length`-byte file.
inline double DigestBoxX(std::uint64_t done, std::uint64_t length, double barWidth) {
    const auto block = static_cast<double>(done / kDigestBlockBytes);
    return block / static_cast<double>(length / kDigestBlockBytes) * barWidth;
}

inline double CrcBoxX(std::uint64_t done, std::uint64_t length, double barWidth) {
    const auto chunk = static_cast<double>(done / kCrcStepBytes);
    return chunk / static_cast<double>(length / kCrcStepBytes) * (barWidth * 0.5);
}
