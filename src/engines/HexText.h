#pragma once
#include "platform/AsciiText.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Digest text: two upper-case hex digits per byte, no separators.
inline std::string HexUpper(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text(count * 2, '0');
    for (std::size_t i = 0; i < count; ++i) {
        text[2 * i] = kDigits[bytes[i] >> 4];
        text[2 * i + 1] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

// A CRC as a digest: its four bytes, most significant first.
inline void StoreCrc(std::uint32_t value, unsigned char* out) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A CRC as the window shows it: eight upper-case hex digits ("CBF43926").
inline std::string CrcHex(std::uint32_t value) {
    unsigned char bytes[4];
    StoreCrc(value, bytes);
    return HexUpper(bytes, sizeof bytes);
}

// The lower-case form the "LowerHash" setting shows; ASCII only, whatever
// the locale says.
inline std::string LowerHex(std::string text) {
    for (char& c : text)
        c = AsciiLower(c);
    return text;
}
