#pragma once
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

// `count` bytes from a seeded generator: the same bytes on every run.
inline std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 engine(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(engine());
    return bytes;
}
