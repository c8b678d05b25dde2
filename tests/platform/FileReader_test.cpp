#include "platform/FileReader.h"
#include "support/PageCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr std::size_t kMiB = 1u << 20;
// Whole pieces, then a tail shorter than a block.
constexpr std::size_t kFileBytes = 3 * kMiB + 1000;

enum class Cached { Nothing, Everything, EveryOtherMiB };

// Reads the file front to back in pieces of up to 1 MiB, as the hashing
// passes do, into an aligned buffer or one a byte off; true when every piece
// came back and matched the pattern.
bool ReadsBackExactly(const std::string& path, bool alignedBuffer) {
    FileReader reader;
    if (!reader.Open(path) || reader.Length() != kFileBytes)
        return false;
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB + 1);
    std::uint8_t* const out = buffer.get() + (alignedBuffer ? 0 : 1);
    for (std::uint64_t offset = 0; offset < kFileBytes; offset += kMiB) {
        const std::size_t count = std::min<std::uint64_t>(kMiB, kFileBytes - offset);
        if (!reader.ReadExactly(out, count))
            return false;
        for (std::size_t i = 0; i < count; ++i)
            if (out[i] != PatternByte(offset + i))
                return false;
    }
    std::uint8_t beyond = 0;
    return !reader.ReadExactly(&beyond, 1);
}

// Leaves the file's pages in the cache as asked, and no others.
void Warm(const std::string& path, Cached cached) {
    ASSERT_TRUE(DropFromPageCache(path));
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string piece(kMiB, '\0');
    for (std::size_t offset = 0; offset < kFileBytes; offset += kMiB) {
        if (cached == Cached::Everything ||
            (cached == Cached::EveryOtherMiB && (offset / kMiB) % 2 == 0)) {
            ASSERT_GE(pread(fd, piece.data(), kMiB, static_cast<off_t>(offset)), 0);
        }
    }
    close(fd);
}

// Whatever the cache holds, and whatever the buffer, the bytes are the file's.
TEST(FileReader, ReadsTheFileExactlyWhateverTheCacheHolds) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", kFileBytes);
    struct Row {
        const char* name;
        Cached cached;
        bool alignedBuffer;
    };
    const Row rows[] = {
        {"cold, aligned buffer", Cached::Nothing, true},
        {"cold, buffer a byte off", Cached::Nothing, false},
        {"warm, aligned buffer", Cached::Everything, true},
        {"every other MiB cached, aligned buffer", Cached::EveryOtherMiB, true},
        {"every other MiB cached, buffer a byte off", Cached::EveryOtherMiB, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Warm(path, row.cached);
        EXPECT_TRUE(ReadsBackExactly(path, row.alignedBuffer));
    }
}

// A file that is not in the cache is read past it: hashing a large download
// neither pays for filling the cache nor pushes out what is in use there.
TEST(FileReader, AColdFileIsReadWithoutFillingTheCache) {
    TempDir dir;
    if (!TakesDirectReads(dir.Path()))
        GTEST_SKIP() << "the temporary folder's file system refuses O_DIRECT";
    const std::string path = dir.WritePattern("f", kFileBytes);
    ASSERT_TRUE(DropFromPageCache(path));
    if (PagesInCache(path) != 0)
        GTEST_SKIP() << "the kernel kept the file's pages";
    ASSERT_TRUE(ReadsBackExactly(path, true));
    // The tail shorter than a block goes through the cache.
    EXPECT_LE(PagesInCache(path), 16u) << "of " << PagesOf(path);
}

// A cold file cut short while being read gives a failed read, not the
// device's bytes past the new end.
TEST(FileReader, AColdFileCutShortFailsTheRead) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", kFileBytes);
    ASSERT_TRUE(DropFromPageCache(path));
    FileReader reader;
    ASSERT_TRUE(reader.Open(path));
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB);
    ASSERT_TRUE(reader.ReadExactly(buffer.get(), kMiB));
    ASSERT_EQ(truncate(path.c_str(), 2 * kMiB + 5), 0);
    EXPECT_TRUE(reader.ReadExactly(buffer.get(), kMiB));
    EXPECT_FALSE(reader.ReadExactly(buffer.get(), kMiB));
}

} // namespace
