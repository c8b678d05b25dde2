/*
 * Computes a CRC-32 or a CRC-16 one table lookup per byte, as a plain reference for faster code.
 * SetAlgorithm picks the kind, builds its table on first use and restarts the sum. AddBytes
 * carries the chosen register on from call to call, while CalculateBytes clears it first, and
 * GetValue derives the result without disturbing the register.
 */
#include "support/cls_CRC32.h"

#include "engines/Crc32Kernels.h"
#include "engines/HexText.h"
#include "platform/CodePage.h"

#include <string>

namespace {

// Byte by byte over the engine's own table, apart from the fast kernels it
// checks.
void CRC32Block(std::int32_t& reg, const std::uint8_t* data, const std::uint32_t* table,
                std::size_t count) {
    // Unsigned, so that the right shift brings in zeros and not copies of the sign bit.
    std::uint32_t r = static_cast<std::uint32_t>(reg);
    for (std::size_t i = 0; i < count; ++i)
        r = (r >> 8) ^ table[(r ^ data[i]) & 0xFFu];
    reg = static_cast<std::int32_t>(r);
}

void CRC16Block(std::int32_t& reg, const std::uint8_t* data, const std::uint32_t* table,
                std::size_t count) {
    std::uint32_t r = static_cast<std::uint32_t>(reg);
    // The high byte of the register picks the table entry. The mask drops the bits above 16 that
    // the table entries may carry.
    for (std::size_t i = 0; i < count; ++i)
        r = ((r & 0xFFu) << 8) ^ (table[((r >> 8) & 0xFFu) ^ data[i]] & 0xFFFFu);
    reg = static_cast<std::int32_t>(r);
}

std::span<const std::uint8_t> AsBytes(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

} // namespace

cls_CRC32::cls_CRC32() {
    SetAlgorithm(1);
}

std::int32_t cls_CRC32::AddBytes(std::span<const std::uint8_t> ByteArray) {
    if (!ByteArray.empty()) {
        if (m_Algorithm)
            m_CRC32Code(m_CRC32Value, ByteArray.data(), m_CRC32Table.data(), ByteArray.size());
        else
            m_CRC16Code(m_CRC16Value, ByteArray.data(), m_CRC16Table.data(), ByteArray.size());
    }
    return GetValue();
}

std::int32_t cls_CRC32::AddString(const std::u16string& Text) {
    // The span does not own its bytes; the temporary string lives until the end of this statement,
    // which covers the call.
    return AddBytes(AsBytes(ToAnsi(Text)));
}

void cls_CRC32::SetAlgorithm(std::int32_t New_Value) {
    m_Algorithm = New_Value != 0;
    if (m_Algorithm && !m_CRC32Ready)
        InitializeCRC32();
    if (!m_Algorithm && !m_CRC16Ready)
        InitializeCRC16();
    // Both registers restart, even when the same algorithm is set again.
    Clear();
}

std::int32_t cls_CRC32::GetAlgorithm() const {
    return m_Algorithm ? -1 : 0;
}

std::int32_t cls_CRC32::CalculateBytes(std::span<const std::uint8_t> ByteArray) {
    Clear();
    return AddBytes(ByteArray);
}

std::int32_t cls_CRC32::GetValue() const {
    // The register starts as all ones, so with no bytes added the complement gives 0.
    if (m_Algorithm)
        return ~m_CRC32Value;
    return m_CRC16Value & 0xFFFF;
}

void cls_CRC32::SetValue(std::int64_t New_Value) {
    // Wider numbers keep their low 32 bits, so a CRC's unsigned pattern
    // (0xCBF43926) can be written as well as its signed form.
    std::int32_t value = static_cast<std::int32_t>(static_cast<std::uint32_t>(New_Value));
    // This sets the raw register, which GetValue complements for CRC-32: after SetValue(0) it
    // returns -1.
    if (m_Algorithm)
        m_CRC32Value = value;
    else
        m_CRC16Value = value;
}

void cls_CRC32::InitializeCRC16() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t a = i * 256;
        std::uint32_t h = 0;
        for (int bit = 0; bit < 8; ++bit) {
            // Only bit 15 decides, and higher bits are left in place. For i = 1 the bit gets there
            // in the last round, so entry 1 is 0x1021.
            h = ((h ^ a) & 0x8000u) ? (h * 2) ^ 0x1021u : h * 2;
            a *= 2;
        }
        m_CRC16Table[i] = h;
    }
    m_CRC16Code = CRC16Block;
    m_CRC16Ready = true;
}

void cls_CRC32::Clear() {
    m_CRC16Value = 0;
    m_CRC32Value = -1;
}

void cls_CRC32::InitializeCRC32() {
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t h = i;
        // The low bit leaves first here: i = 128 needs seven plain shifts to become 1, and the
        // eighth round makes the entry 0xEDB88320.
        for (int bit = 0; bit < 8; ++bit)
            h = (h & 1u) ? (h >> 1) ^ 0xEDB88320u : h >> 1;
        m_CRC32Table[i] = h;
    }
    m_CRC32Code = CRC32Block;
    m_CRC32Ready = true;
}

std::string cls_CRC32::GetCRC32Hash_String(const std::u16string& strSrcString, bool bUnicode) {
    // Empty text returns early and leaves the running sum alone; other text replaces it and uses
    // whichever algorithm is set.
    if (strSrcString.empty())
        return "00000000";
    std::string bytes = bUnicode ? ToUtf16Le(strSrcString) : ToAnsi(strSrcString);
    CalculateBytes(AsBytes(bytes));
    return FormatCRC32(GetValue());
}

std::string cls_CRC32::FormatCRC32(std::int32_t value) {
    return CrcHex(static_cast<std::uint32_t>(value));
}
