/*
 * Checks text hashing and the MD, SHA and CRC passes of a file's run against HashBytes, which
 * digests the same bytes in one call. Text is tried over the digest table, as ANSI under several
 * code pages and as UTF-16. For files, the content is kept in memory beside the written copy, so
 * that a value read in pieces can be compared with one computed whole. The recorded events must
 * also show the passes in the order MD, SHA, CRC, each with the progress boxes its size calls for.
 */
#include "engines/DigestAlgorithm.h"
#include "engines/mod_Hash.h"
#include "platform/CodePage.h"
#include "support/FileRun.h"
#include "support/TempDir.h"
#include "support/TextHash.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string Hash(const DigestAlgorithm& algorithm, const std::string& bytes) {
    return HashBytes(algorithm, bytes.data(), bytes.size());
}

const DigestAlgorithm& MD(int index) {
    return SelectDigest(HashRow::MD, index);
}

TEST(GetHash_String, EmptyTextGivesTheEmptyMessageDigest) {
    for (const DigestAlgorithm& row : DigestTable()) {
        // GetHash_String picks its row by a bool, MD or SHA, so it can't be asked for CRC.
        if (row.row == HashRow::CRC)
            continue;
        SCOPED_TRACE(std::string(row.name));
        bool bMD = row.row == HashRow::MD;
        EXPECT_EQ(GetHash_String(u"", bMD, row.index, false), row.emptyDigest);
        EXPECT_EQ(GetHash_String(u"", bMD, row.index, true), row.emptyDigest);
    }
    // An index outside the row still gives a digest: 9 gives MD2's digest of nothing, and -4 the
    // one of the last SHA algorithm.
    EXPECT_EQ(GetHash_String(u"", true, 9, false), "8350E5A3E24C153DF2275C9F80692773");
    EXPECT_EQ(GetHash_String(u"", false, -4, false),
              RowAlgorithms(HashRow::SHA).back()->emptyDigest);
}

TEST(GetHash_String, AnsiAndUnicodeBytes) {
    EXPECT_EQ(GetHash_String(u"abc", true, 0, false), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(GetHash_String(u"abc", false, 0, false), "A9993E364706816ABA3E25717850C26C9CD0D89D");
    // The length is given because the constructor would otherwise stop at the first zero byte and
    // hold just "a".
    const std::string utf16 = std::string("a\0b\0c\0", 6);
    for (const DigestAlgorithm& row : DigestTable()) {
        if (row.row == HashRow::CRC)
            continue;
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(GetHash_String(u"abc", row.row == HashRow::MD, row.index, true),
                  Hash(row, utf16));
    }
    SetActiveCodePage("GBK");
    // The same two characters are four bytes in GBK and six in UTF-8, so the digest follows the
    // code page in force at the call.
    EXPECT_EQ(GetHash_String(u"中文", true, 0, false), Hash(MD(0), "\xD6\xD0\xCE\xC4"));
    SetActiveCodePage("UTF-8");
    EXPECT_EQ(GetHash_String(u"中文", true, 0, false), Hash(MD(0), "\xE4\xB8\xAD\xE6\x96\x87"));
    SetActiveCodePage("");
}

constexpr std::uint64_t kBlock = 32768;
constexpr std::uint64_t kStep = 512 * kBlock; // 16 MiB
constexpr std::uint64_t kChunk = 32ull << 20;

// Each pass of a file's run: its value and the events that show it, for sizes
// around a digest pass's 32 KiB block and 16 MiB step and the CRC pass's
// 32 MiB chunk.
TEST(GetHash_File, EveryPassOfTheRunWithItsProgressPoints) {
    TempDir dir;
    struct Case {
        std::uint64_t size;
        std::vector<std::string> digestBoxes;
        std::vector<std::string> crcBoxes;
    };
    // A digest box comes after every 512 blocks, at 5775 x blocks done / whole blocks in the file.
    // A partial last block isn't counted: kChunk - 1 has 1023 whole blocks, so its box is 512 /
    // 1023 x 5775 = 2890.32.
    const Case cases[] = {
        {0, {}, {}},
        {1, {}, {}},
        {kBlock - 1, {}, {}},
        {kBlock, {}, {}},
        {kBlock + 1, {}, {}},
        {(1u << 20) + 1, {}, {}}, // just past one piece of the read
        {kStep - 1, {}, {}},
        {kStep, {"box 5775"}, {}},
        // 513 blocks: the box at block 512 stops short of the full width,
        // 512 / 513 x 5775 (the recorder prints six significant digits).
        {kStep + kBlock, {"box 5763.74"}, {}},
        {kChunk - 1, {"box 2890.32"}, {}},
        {kChunk, {"box 2887.5", "box 5775"}, {"box 2887.5"}},
        {kChunk + 1, {"box 2887.5", "box 5775"}, {"box 2887.5"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string content = PatternContent(c.size);
        const std::string path = dir.Write("f", content);
        for (const int sha : {0, 1}) {
            const FileRunResult run = RunFile(path, 0, sha);
            const DigestAlgorithm& shaAlgorithm = SelectDigest(HashRow::SHA, sha);
            EXPECT_EQ(run[HashRow::MD], Hash(MD(0), content));
            EXPECT_EQ(run[HashRow::SHA], Hash(shaAlgorithm, content));
            EXPECT_EQ(run[HashRow::CRC], Hash(SelectDigest(HashRow::CRC, 0), content));
            // Comparing the whole event list, not pass by pass, also checks that the passes come
            // in order and don't mix.
            EXPECT_EQ(run.events, [&] {
                std::vector<std::string> all = PassEvents("MD5", c.digestBoxes);
                for (const auto& pass : {PassEvents(std::string(shaAlgorithm.name), c.digestBoxes),
                                         PassEvents("CRC32", c.crcBoxes)})
                    all.insert(all.end(), pass.begin(), pass.end());
                return all;
            }());
            EXPECT_EQ(run.failure, FileReadFailure{});
        }
    }
}

TEST(GetHash_File, SeveralBoxesGrowToTheFullWidth) {
    TempDir dir;
    // 48 MiB is 1536 blocks, so the digest boxes fall at 512, 1024 and 1536, thirds of 5775. It
    // holds one full CRC chunk, so the CRC box is at its full 2887.5 with 16 MiB still to come.
    const std::string path = dir.WriteSparse("zeros", 3 * kStep);
    const std::string zeros(3 * kStep, '\0');
    const FileRunResult run = RunFile(path, 2, 1);
    EXPECT_EQ(run[HashRow::SHA], Hash(SelectDigest(HashRow::SHA, 1), zeros));
    EXPECT_EQ(run[HashRow::MD], Hash(MD(2), zeros));
    EXPECT_EQ(run.PassOf(HashRow::SHA), PassEvents("SHA256", {"box 1925", "box 3850", "box 5775"}));
    EXPECT_EQ(run.PassOf(HashRow::CRC), PassEvents("CRC32", {"box 2887.5"}));
}

TEST(GetHash_File, EveryAlgorithmOfTheTableIsReachable) {
    TempDir dir;
    const std::string content = "The quick brown fox";
    const std::string path = dir.Write("fox", content);
    for (const DigestAlgorithm& row : DigestTable()) {
        SCOPED_TRACE(std::string(row.name));
        // The index goes to the row under test and the other row stays at 0. CRC has no index, as
        // its pass is part of each run.
        const FileRunResult run = RunFile(path, row.row == HashRow::MD ? row.index : 0,
                                          row.row == HashRow::SHA ? row.index : 0);
        EXPECT_EQ(run[row.row], Hash(row, content));
        EXPECT_EQ(run.PassOf(row.row).front(), "began " + std::string(row.name));
    }
}

TEST(GetHash_File, FailureGivesNoneAndNoFill) {
    TempDir dir;
    for (const std::string& path : {dir.File("missing"), dir.Path()}) {
        SCOPED_TRACE(path);
        const FileRunResult run = RunFile(path, 1);
        for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC})
            EXPECT_EQ(run[row], "None");
        // A failed pass still reports its beginning and its end, so a caller sees each one close,
        // but no box comes between them.
        EXPECT_EQ(run.events, (std::vector<std::string>{"began MD4", "end none", "began SHA1",
                                                        "end none", "began CRC32", "end none"}));
        EXPECT_EQ(run.failure.kind, FileReadFailure::Kind::Unreadable);
    }
}

} // namespace
