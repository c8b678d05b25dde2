#pragma once
#include "engines/DigestAlgorithm.h"

#include <cstdint>

// Where a file pass shows its progress. A digest pass counts 32 KiB blocks
// and reaches a progress point every 512 of them (16 MiB); the CRC pass one
// after every whole 32 MiB chunk. The share of the pass at a point depends
// only on how far the pass has got, so a pass running ahead of the display
// can be shown later at the same points.

constexpr std::uint64_t kDigestBlockBytes = 32'768;
constexpr std::uint64_t kDigestStepBytes = 512 * kDigestBlockBytes;
constexpr std::uint64_t kCrcStepBytes = 33'554'432;

constexpr std::uint64_t StepBytes(HashRow row) {
    return row == HashRow::CRC ? kCrcStepBytes : kDigestStepBytes;
}

// The share of a `length`-byte file's pass after `done` bytes (a whole number
// of steps). The counts are of whole blocks and chunks: the divisions drop
// the rest on purpose.
inline double PassShare(HashRow row, std::uint64_t done, std::uint64_t length) {
    const std::uint64_t unit = row == HashRow::CRC ? kCrcStepBytes : kDigestBlockBytes;
    const std::uint64_t unitsDone = done / unit;
    const std::uint64_t units = length / unit;
    return static_cast<double>(unitsDone) / static_cast<double>(units);
}

// A file whose size is not known has no total to take a share of: its pass
// goes half the way at the first step, then two thirds, three quarters and
// so on, never reaching the end before it has ended.
inline double UnknownLengthShare(std::uint64_t steps) {
    return static_cast<double>(steps) / static_cast<double>(steps + 1);
}
