#pragma once
#include "engines/HexText.h"
#include "support/cls_CRC32.h"

#include <cstdint>
#include <string>

// The CRC-32 of some bytes as the window shows it: eight upper-case digits,
// computed byte-wise-equal by the designed engine.
inline std::string CrcText(const std::string& bytes) {
    cls_CRC32 crc;
    return CrcHex(static_cast<std::uint32_t>(
        crc.CalculateBytes({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()})));
}
