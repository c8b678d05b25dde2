#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// A test oracle, not part of the program: the designed CRC engine, table
// driven and one byte at a time over tables of its own, CRC-32 (reflected,
// 0xEDB88320) and CRC-16/XMODEM (0x1021). It is the byte-wise reference the
// program's CRC-32 (Crc32Context on the fast kernels of Crc32Kernels, the
// CRC row of the digest table) and the text page's CRC are checked against.
// Every value handed out is a signed 32-bit integer carrying the CRC's bit
// pattern.
class cls_CRC32 {
public:
    cls_CRC32();

    std::string GetCRC32Hash_String(const std::u16string& strSrcString, bool bUnicode);

    std::int32_t AddBytes(std::span<const std::uint8_t> ByteArray);
    std::int32_t AddString(const std::u16string& Text);
    void SetAlgorithm(std::int32_t New_Value);
    std::int32_t GetAlgorithm() const;
    std::int32_t CalculateBytes(std::span<const std::uint8_t> ByteArray);
    std::int32_t GetValue() const;
    void SetValue(std::int64_t New_Value);
    void InitializeCRC16();
    void Clear();
    void InitializeCRC32();

    const std::array<std::uint32_t, 256>& CRC32Table() const { return m_CRC32Table; }
    const std::array<std::uint32_t, 256>& CRC16Table() const { return m_CRC16Table; }

private:
    static std::string FormatCRC32(std::int32_t value);

    using BlockUpdate = void (*)(std::int32_t& reg, const std::uint8_t* data,
                                 const std::uint32_t* table, std::size_t count);

    bool m_Algorithm = false;
    std::int32_t m_CRC16Value = 0;
    BlockUpdate m_CRC16Code = nullptr;
    bool m_CRC16Ready = false;
    std::array<std::uint32_t, 256> m_CRC16Table{};
    std::int32_t m_CRC32Value = 0;
    BlockUpdate m_CRC32Code = nullptr;
    bool m_CRC32Ready = false;
    std::array<std::uint32_t, 256> m_CRC32Table{};
};
