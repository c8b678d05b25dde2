#pragma once
#include <bit>
#include <cstdint>
#include <cstring>

// A 32-bit word stored least significant byte first, as MD5 and the
// reflected CRC-32 read their input, whatever the processor's own order.
inline std::uint32_t LoadLe32(const std::uint8_t* p) {
    std::uint32_t value;
    std::memcpy(&value, p, sizeof value);
    if constexpr (std::endian::native == std::endian::big)
        value = __builtin_bswap32(value);
    return value;
}
