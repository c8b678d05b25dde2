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
// The counts are of whole blocks and chunks: the divisions drop the rest on purpose.
inline double DigestBoxX(std::uint64_t done, std::uint64_t length, double barWidth) {
    const std::uint64_t blocksDone = done / kDigestBlockBytes;
    const std::uint64_t blocks = length / kDigestBlockBytes;
    return static_cast<double>(blocksDone) / static_cast<double>(blocks) * barWidth;
}

inline double CrcBoxX(std::uint64_t done, std::uint64_t length, double barWidth) {
    const std::uint64_t chunksDone = done / kCrcStepBytes;
    const std::uint64_t chunks = length / kCrcStepBytes;
    return static_cast<double>(chunksDone) / static_cast<double>(chunks) * (barWidth * 0.5);
}

// A file whose size is not known has no total to take a share of: its boxes
// go half the way to the pass's end (the whole bar; half of it for the CRC)
// at the first step, then two thirds, three quarters and so on, never
// reaching it before the fill.
inline double UnknownLengthBoxX(std::uint64_t steps, double passEnd) {
    return static_cast<double>(steps) / static_cast<double>(steps + 1) * passEnd;
}
