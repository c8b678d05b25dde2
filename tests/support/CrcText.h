#pragma once
#include "engines/cls_CRC32.h"

#include <cstdint>
#include <cstdio>
#include <string>

// The CRC-32 of some bytes as the window shows it: eight upper-case digits.
inline std::string CrcText(const std::string& bytes) {
    cls_CRC32 crc;
    char text[9];
    std::snprintf(text, sizeof text, "%08X",
                  static_cast<unsigned>(crc.CalculateBytes(
                      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})));
    return text;
}
