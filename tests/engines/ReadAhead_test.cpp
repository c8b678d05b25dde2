/*
 * Reads temporary files through ReadAhead in 4096-byte pieces and checks their order, their sizes
 * and how the stream ends. Start comes before the first Next. Next gives true with an empty piece
 * at the end of the file, and false when a read fails. Each FileReader is declared before its
 * stream, so it is destroyed after it.
 */
#include "engines/ReadAhead.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string PatternContent(std::uint64_t size) {
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(PatternByte(i));
    return bytes;
}

TEST(ReadAhead, HandsOutTheFileInOrderInWholePieces) {
    TempDir dir;
    for (std::uint64_t size :
         {0ull, 1ull, 4095ull, 4096ull, 4097ull, 4 * 4096ull, 9 * 4096ull + 123}) {
        SCOPED_TRACE(size);
        std::string path = dir.WritePattern("f", size);
        FileReader file;
        ASSERT_TRUE(file.Open(path));
        ReadAhead stream(file, file.Length(), 4096);
        ASSERT_TRUE(stream.Start());
        std::string seen;
        std::vector<std::size_t> sizes;
        std::span<const std::uint8_t> piece;
        while (stream.Next(piece) && !piece.empty()) {
            seen.append(reinterpret_cast<const char*>(piece.data()), piece.size());
            sizes.push_back(piece.size());
        }
        EXPECT_EQ(seen, PatternContent(size));
        // Only the last piece may be short: 9 * 4096 + 123 bytes give nine full pieces and one of
        // 123. Writing `i + 1 <` avoids unsigned underflow when the file is empty.
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], 4096u);
        // Past the end it keeps answering "done".
        EXPECT_TRUE(stream.Next(piece));
        EXPECT_TRUE(piece.empty());
    }
}

TEST(ReadAhead, FileThatShrinksIsAReadFailure) {
    TempDir dir;
    std::string path = dir.WritePattern("f", 64 * 4096);
    FileReader file;
    ASSERT_TRUE(file.Open(path));
    // Cut after Open, the file holds ten whole pieces and one byte. The eleventh must fail, not
    // come out short.
    ASSERT_EQ(truncate(path.c_str(), 10 * 4096 + 1), 0);
    ReadAhead stream(file, file.Length(), 4096);
    ASSERT_TRUE(stream.Start());
    std::span<const std::uint8_t> piece;
    int pieces = 0;
    while (stream.Next(piece)) {
        ASSERT_FALSE(piece.empty()) << "reached the end of a file that is too short";
        ++pieces;
    }
    EXPECT_EQ(pieces, 10);
}

TEST(ReadAhead, StoppingEarlyReleasesTheHelper) {
    TempDir dir;
    std::string path = dir.WriteSparse("f", 64u << 20);
    FileReader file;
    ASSERT_TRUE(file.Open(path));
    {
        // The file is 16384 pieces long and only one is taken, so the destructor runs with most of
        // it unread.
        ReadAhead stream(file, file.Length(), 4096);
        ASSERT_TRUE(stream.Start());
        std::span<const std::uint8_t> piece;
        ASSERT_TRUE(stream.Next(piece));
        EXPECT_EQ(piece.size(), 4096u);
    } // joins a helper that is waiting for room
    SUCCEED();
}

} // namespace
