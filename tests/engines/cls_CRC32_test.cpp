/*
 * Checks the CRC engine against known values and the CRC pass of a file's run against a byte-wise
 * reference. The engine tests drive one register through text, byte and stored-value calls:
 * feeding continues from what the last call left, while clearing, choosing an algorithm or hashing
 * a whole text starts over. The file tests write a file, run it, and compare both the value and
 * the ordered progress events with those its size should give. The last test puts the two
 * together, using the engine in the middle of a file's read.
 */
#include "engines/Crc32Kernels.h"
#include "platform/CodePage.h"
#include "support/FileRun.h"
#include "support/TempDir.h"
#include "support/cls_CRC32.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The span borrows the string's storage. Given a literal, as in the calls below, it points into a
// temporary that lives only to the end of the full expression, so don't keep the result in a
// variable.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string Hex8(std::uint32_t value) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", value);
    return text;
}

// CRC-32 of a file written by TempDir::WritePattern (or of zeros), by the
// byte-wise reference.
std::uint32_t ReferenceCrc(std::uint64_t size, bool pattern) {
    std::vector<std::uint8_t> chunk(1 << 20);
    // The register starts as all ones and is complemented once, at the end. For size 0 the loop
    // never runs and the result is ~0xFFFFFFFF = 0.
    std::uint32_t reg = 0xFFFFFFFFu;
    for (std::uint64_t done = 0; done < size;) {
        std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), size - done));
        // The pattern is indexed by the position in the file, not in the chunk, so it doesn't
        // start again at each 1 MiB.
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = pattern ? PatternByte(done + i) : 0;
        reg = Crc32UpdateBytewise(reg, chunk.data(), n);
        done += n;
    }
    return ~reg;
}

TEST(cls_CRC32, FreshEngineIsCrc32OfNothing) {
    cls_CRC32 crc;
    EXPECT_EQ(crc.GetAlgorithm(), -1);
    EXPECT_EQ(crc.GetValue(), 0);
}

TEST(cls_CRC32, TextResults) {
    cls_CRC32 crc;
    EXPECT_EQ(crc.GetCRC32Hash_String(u"123456789", false), "CBF43926");
    EXPECT_EQ(crc.GetValue(), static_cast<std::int32_t>(0xCBF43926u)); // top bit: negative
    EXPECT_LT(crc.GetValue(), 0);
    // A small CRC keeps its leading zeros, so the text is eight digits long.
    EXPECT_EQ(crc.GetCRC32Hash_String(u"ob", false), "000065E3");
    EXPECT_EQ(crc.GetCRC32Hash_String(u"abc", true), "AD957AB0");
    EXPECT_EQ(crc.GetCRC32Hash_String(u"", false), "00000000");
    EXPECT_EQ(crc.GetCRC32Hash_String(u"", true), "00000000");
    // Each text starts from cleared registers.
    EXPECT_EQ(crc.GetCRC32Hash_String(u"123456789", false), "CBF43926");
}

TEST(cls_CRC32, AnsiTextUsesTheActiveCodePage) {
    SetActiveCodePage("GBK");
    cls_CRC32 crc;
    std::string gbk = "\xD6\xD0\xCE\xC4";
    std::string expected = Hex8(~Crc32UpdateBytewise(
        0xFFFFFFFFu, reinterpret_cast<const std::uint8_t*>(gbk.data()), gbk.size()));
    EXPECT_EQ(crc.GetCRC32Hash_String(u"中文", false), expected);
    // The text call above leaves its register behind, and AddString would continue from it.
    crc.Clear();
    // stoul, since a CRC with its top bit set is too large for stoi, which would throw. The cast
    // then keeps the same 32 bits as a signed value.
    EXPECT_EQ(crc.AddString(u"中文"), static_cast<std::int32_t>(std::stoul(expected, nullptr, 16)));
    SetActiveCodePage("");
}

TEST(cls_CRC32, FeedingInPiecesContinuesOneCrc) {
    cls_CRC32 crc;
    const std::int32_t whole = crc.CalculateBytes(Bytes("123456789"));
    crc.Clear();
    crc.AddString(u"1234");
    EXPECT_EQ(crc.AddString(u"56789"), whole);
    EXPECT_EQ(crc.AddString(u""), whole);
    EXPECT_EQ(crc.AddBytes({}), whole);
    EXPECT_EQ(crc.GetValue(), whole);
    // CalculateBytes always starts over.
    EXPECT_EQ(crc.CalculateBytes(Bytes("123456789")), whole);
}

TEST(cls_CRC32, Crc16AndAlgorithmSelection) {
    cls_CRC32 crc;
    crc.SetAlgorithm(0);
    EXPECT_EQ(crc.GetAlgorithm(), 0);
    EXPECT_EQ(crc.GetValue(), 0);
    EXPECT_EQ(crc.CalculateBytes(Bytes("123456789")), 0x31C3);
    EXPECT_EQ(crc.GetCRC32Hash_String(u"123456789", false), "000031C3");
    // Selections other than 0, here 1, 7 and -1, read back as -1 and give CRC-32.
    for (std::int32_t selection : {1, 7, -1}) {
        SCOPED_TRACE(selection);
        crc.SetAlgorithm(selection);
        EXPECT_EQ(crc.GetAlgorithm(), -1);
        EXPECT_EQ(crc.CalculateBytes(Bytes("123456789")), static_cast<std::int32_t>(0xCBF43926u));
    }
    // Every write of the selection clears, even when it does not change.
    crc.SetAlgorithm(1);
    EXPECT_EQ(crc.GetValue(), 0);
    crc.SetAlgorithm(0);
    crc.AddString(u"123456789");
    EXPECT_EQ(crc.GetValue(), 0x31C3);
    crc.SetAlgorithm(0);
    EXPECT_EQ(crc.GetValue(), 0);
}

TEST(cls_CRC32, ValueSetAndGet) {
    cls_CRC32 crc;
    crc.SetValue(0);
    EXPECT_EQ(crc.GetValue(), -1); // the register is stored, the value is its complement
    crc.SetValue(0xFFFFFFFFll);
    EXPECT_EQ(crc.GetValue(), 0);
    // Continuing from a stored register equals feeding both parts.
    crc.Clear();
    crc.AddString(u"1234");
    // The value is the register's complement, so complementing it again recovers the register that
    // SetValue expects.
    std::int32_t reg = ~crc.GetValue();
    cls_CRC32 other;
    other.SetValue(reg);
    EXPECT_EQ(other.AddString(u"56789"), static_cast<std::int32_t>(0xCBF43926u));

    crc.SetAlgorithm(0);
    crc.SetValue(0x12345);
    // In CRC-16 the register is the value, with no complement, and only its low 16 bits count:
    // 0x12345 gives 0x2345, and -1 gives 0xFFFF rather than a negative number.
    EXPECT_EQ(crc.GetValue(), 0x2345);
    crc.SetValue(-1);
    EXPECT_EQ(crc.GetValue(), 0xFFFF);
}

TEST(cls_CRC32, Tables) {
    cls_CRC32 crc;
    EXPECT_EQ(crc.CRC32Table()[1], 0x77073096u);
    EXPECT_EQ(crc.CRC32Table()[128], 0xEDB88320u);
    EXPECT_EQ(crc.CRC32Table()[255], 0x2D02EF8Du);
    crc.SetAlgorithm(0);
    const auto& table = crc.CRC16Table();
    // Unmasked entries: the low 16 bits are the usual MSB-first 0x1021 table.
    EXPECT_EQ(table[1], 0x1021u);
    EXPECT_EQ(table[128], 0x89188u);
    EXPECT_EQ(table[255], 0xF1EF0u);
    // Recomputes each entry bit by bit. Entry 1 starts as 0x0100, seven shifts bring it to 0x8000,
    // and the eighth drops the top bit and leaves 0x1021.
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t h = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            h = (h & 0x8000u) ? ((h << 1) ^ 0x1021u) & 0xFFFFu : (h << 1) & 0xFFFFu;
        ASSERT_EQ(table[i] & 0xFFFFu, h) << "entry " << i;
    }
}

// The CRC pass of a file's run: its value and progress points for sizes
// around the 32 MiB chunk, on the same kernel as the engine.
constexpr std::uint64_t kChunk = 32ull << 20;

TEST(cls_CRC32, FilePassChunksAndProgress) {
    TempDir dir;
    struct Case {
        std::uint64_t size;
        bool pattern;
        std::vector<std::string> boxes;
    };
    // A box follows each full chunk and grows in equal steps to 2887.5. Two chunks and a byte give
    // 1443.75 and 2887.5; the odd byte gets no box, nor does a file shorter than one chunk.
    const Case cases[] = {
        {0, true, {}},
        {1, true, {}},
        {kChunk - 1, true, {}},
        {kChunk, true, {"box 2887.5"}},
        {kChunk + 1, true, {"box 2887.5"}},
        {2 * kChunk + 1, false, {"box 1443.75", "box 2887.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::string path = c.pattern ? dir.WritePattern("f", c.size) : dir.WriteSparse("f", c.size);
        const FileRunResult run = RunFile(path);
        EXPECT_EQ(run[HashRow::CRC], Hex8(ReferenceCrc(c.size, c.pattern)));
        std::vector<std::string> calls = {"began CRC32"};
        calls.insert(calls.end(), c.boxes.begin(), c.boxes.end());
        calls.push_back("end");
        EXPECT_EQ(run.PassOf(HashRow::CRC), calls);
    }
}

TEST(cls_CRC32, FilePassFailuresGiveNone) {
    TempDir dir;
    for (const std::string& path : {dir.File("missing"), dir.Path()}) {
        SCOPED_TRACE(path);
        const FileRunResult run = RunFile(path);
        EXPECT_EQ(run[HashRow::CRC], "None");
        EXPECT_EQ(run.PassOf(HashRow::CRC), (std::vector<std::string>{"began CRC32", "end none"}));
    }
}

// The text page's engine and the file pass share nothing: text hashed on the
// engine while a file is read leaves the file's CRC as it is.
TEST(cls_CRC32, FilePassIsNotDisturbedByTheEngine) {
    TempDir dir;
    std::string path = dir.WritePattern("f", 2 * kChunk + 5);
    cls_CRC32 crc;
    // The change comes one chunk into the read, with another chunk still to go, so a register or
    // selection shared with the engine would spoil the file's CRC.
    ChangeDuringRead typing(path, kChunk, [&] {
        crc.GetCRC32Hash_String(u"typed meanwhile", false);
        crc.SetAlgorithm(0);
    });
    const FileRunResult run = RunFile(path);
    // Without this the test would also pass if the engine had never been used during the read.
    EXPECT_TRUE(typing.Happened());
    EXPECT_EQ(run[HashRow::CRC], Hex8(ReferenceCrc(2 * kChunk + 5, true)));
    EXPECT_EQ(BoxesIn(run.PassOf(HashRow::CRC)).size(), 2u);
}

} // namespace
