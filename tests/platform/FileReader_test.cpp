#include "platform/FileReader.h"
#include "support/PageCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A change made to a file while it is open, and whether it changes its bytes.
struct ChangeRow {
    const char* name;
    std::function<void(const std::string& path)> change;
    bool changed;
};

// Sets the file's access and modification times back to `was`.
void SetTimeBack(const std::string& path, const struct stat& was) {
    const struct timespec times[2] = {was.st_atim, was.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Overwrites two bytes at `offset` and sets the time back: a write that the
// modification time alone does not show.
void RewriteKeepingTime(const std::string& path, off_t offset) {
    struct stat was {};
    ASSERT_EQ(stat(path.c_str(), &was), 0);
    const int fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "zz", 2, offset), 2);
    close(fd);
    SetTimeBack(path, was);
}

// A write during the read is seen whatever the time stamps say: on a file
// system with 1 s or 2 s stamps a write in the same second leaves the
// modification time as it was, which setting it back here stands in for.
// A status change that leaves the bytes alone is no change.
TEST(FileReader, AWriteIsSeenEvenWithTheTimeSetBack) {
    const ChangeRow rows[] = {
        {"rewritten at the same size, its time set back",
         [](const std::string& path) { RewriteKeepingTime(path, static_cast<off_t>(2 * kMiB)); },
         true},
        {"grown and cut back, its time set back",
         [](const std::string& path) {
             struct stat was {};
             ASSERT_EQ(stat(path.c_str(), &was), 0);
             ASSERT_EQ(truncate(path.c_str(), kFileBytes + 1), 0);
             ASSERT_EQ(truncate(path.c_str(), kFileBytes), 0);
             SetTimeBack(path, was);
         },
         true},
        {"deleted", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
        {"made unreadable", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); },
         false},
    };
    for (const ChangeRow& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.WritePattern("f", kFileBytes);
        FileReader reader;
        ASSERT_TRUE(reader.Open(path));
        const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB);
        ASSERT_TRUE(reader.ReadExactly(buffer.get(), kMiB));
        row.change(path);
        EXPECT_EQ(reader.WrittenSinceOpen(), row.changed);
        bool whole = true;
        for (std::size_t offset = kMiB; whole && offset < kFileBytes; offset += kMiB)
            whole =
                reader.ReadExactly(buffer.get(), std::min<std::size_t>(kMiB, kFileBytes - offset));
        EXPECT_EQ(whole, !row.changed);
        EXPECT_EQ(reader.Failure().kind,
                  row.changed ? FileReadFailure::Kind::Changed : FileReadFailure::Kind::None);
    }
}

// A file read in one call is one version of the file whether it was written
// moments ago (watched) or its status has not moved for a while (judged by
// its status alone): a write between the open and the read, even with the
// time set back, is seen, and a status change alone leaves it unchanged.
TEST(FileReader, AFileReadInOneCallIsOneVersionFreshOrSettled) {
    constexpr std::size_t kBytes = 64 * 1024;
    const ChangeRow rows[] = {
        {"untouched", [](const std::string&) {}, false},
        {"rewritten at the same size, its time set back",
         [](const std::string& path) { RewriteKeepingTime(path, 100); }, true},
        {"deleted", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, false},
        {"made unreadable", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); },
         false},
    };
    TempDir dir;
    const auto makeFiles = [&](const std::string& prefix) {
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < std::size(rows); ++i)
            paths.push_back(dir.WritePattern(prefix + std::to_string(i), kBytes));
        return paths;
    };
    const std::vector<std::string> settled = makeFiles("settled");
    // Whole seconds past the settling age, as the reader counts them.
    std::this_thread::sleep_for(FileReader::kSettledAge + std::chrono::milliseconds(1100));
    const std::vector<std::string> fresh = makeFiles("fresh");

    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kBytes);
    FileReader reader;
    for (const auto& paths : {settled, fresh}) {
        SCOPED_TRACE(paths.front());
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            SCOPED_TRACE(rows[i].name);
            ASSERT_TRUE(reader.Open(paths[i]));
            rows[i].change(paths[i]);
            const bool read = reader.ReadExactly(buffer.get(), kBytes);
            EXPECT_EQ(read, !rows[i].changed);
            EXPECT_EQ(reader.Failure().kind, rows[i].changed ? FileReadFailure::Kind::Changed
                                                             : FileReadFailure::Kind::None);
            for (std::size_t at = 0; read && at < kBytes; ++at)
                ASSERT_EQ(buffer[at], PatternByte(at));
        }
    }
}

// One reader goes through many files (a worker of a file list): what
// happens to a file read before never marks the one open now, a write to
// the one open now is still seen, and each file's kind is its own.
TEST(FileReader, OneReaderGoesFromFileToFile) {
    TempDir dir;
    const std::string first = dir.WritePattern("first", kMiB);
    const std::string second = dir.WritePattern("second", kMiB);
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB);
    const auto rewrite = [](const std::string& path) { RewriteKeepingTime(path, 0); };

    FileReader reader;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(reader.Open(first));
        ASSERT_TRUE(reader.ReadExactly(buffer.get(), kMiB));
        rewrite(first); // once read, before the reader moves on
        ASSERT_TRUE(reader.Open(second));
        rewrite(first); // and after
        ASSERT_TRUE(reader.ReadExactly(buffer.get(), kMiB));
        EXPECT_FALSE(reader.WrittenSinceOpen());

        ASSERT_TRUE(reader.Open(second));
        ASSERT_TRUE(reader.ReadExactly(buffer.get(), kMiB / 2));
        rewrite(second); // the file open now
        EXPECT_FALSE(reader.ReadExactly(buffer.get(), kMiB / 2));
        EXPECT_EQ(reader.Failure().kind, FileReadFailure::Kind::Changed);

        ASSERT_TRUE(reader.Open("/proc/version"));
        EXPECT_FALSE(reader.SizeKnown());
        ASSERT_TRUE(reader.Open(first));
        EXPECT_TRUE(reader.SizeKnown());
        EXPECT_EQ(reader.Length(), kMiB);
    }
}

// A reader that leaves file after file before their end (reads that fail,
// a stop) must not let their events pile up: a full queue overflows, and an
// overflow would mark every file read after it as written to.
TEST(FileReader, FilesLeftUnreadDoNotMakeALaterOneChanged) {
    TempDir dir;
    const std::string file = dir.Write("small", "abcd");
    int queueLimit = 16384;
    std::ifstream("/proc/sys/fs/inotify/max_queued_events") >> queueLimit;
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB);
    FileReader reader;
    // Each read in part sets a watch and the next open removes it: one event
    // each.
    for (int i = 0; i < queueLimit + 100; ++i) {
        ASSERT_TRUE(reader.Open(file));
        ASSERT_TRUE(reader.ReadExactly(buffer.get(), 1));
    }
    ASSERT_TRUE(reader.Open(file));
    EXPECT_TRUE(reader.ReadExactly(buffer.get(), 4));
    EXPECT_FALSE(reader.WrittenSinceOpen());
    EXPECT_EQ(reader.Failure().kind, FileReadFailure::Kind::None);
}

// A /proc file says its size is 0: it is read to its end as it comes, and
// gives the bytes an ordinary read gives.
TEST(FileReader, AFileWithoutSizeIsReadToItsEnd) {
    std::ostringstream expected;
    expected << std::ifstream("/proc/version", std::ios::binary).rdbuf();
    ASSERT_FALSE(expected.str().empty());
    FileReader reader;
    ASSERT_TRUE(reader.Open("/proc/version"));
    EXPECT_FALSE(reader.SizeKnown());
    std::string bytes;
    char piece[7]; // several reads, to show each one goes on where the last stopped
    std::size_t got = 0;
    do {
        ASSERT_TRUE(reader.Read(piece, sizeof piece, got));
        bytes.append(piece, got);
    } while (got == sizeof piece);
    EXPECT_EQ(bytes, expected.str());
}

// A version a look saw before the open (a folder's walk) is one the open
// may take for the file's own. Whatever took the path's place between the
// look and the open, or wrote to it, is then read as a whole version of what
// is there now, or refused as changed or as no file: never taken for the
// file seen, in part or under its size. A FIFO put there is not waited for.
TEST(FileReader, AVersionSeenBeforeTheOpenIsCheckedAgainstTheFileRead) {
    constexpr std::size_t kBytes = 64 * 1024;
    enum class Outcome { Read, ReadAsItIsNowOrChanged, NotAFile };
    struct Row {
        const char* name;
        std::function<void(const TempDir&, const std::string&)> change;
        Outcome outcome;
    };
    const Row rows[] = {
        {"untouched", [](const TempDir&, const std::string&) {}, Outcome::Read},
        {"rewritten at the same size, its time set back",
         [](const TempDir&, const std::string& path) { RewriteKeepingTime(path, 100); },
         Outcome::ReadAsItIsNowOrChanged},
        {"renamed over by a longer file",
         [](const TempDir& dir, const std::string& path) {
             const std::string other = dir.Write("other", std::string(2 * kBytes, 'q'));
             ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
         },
         Outcome::ReadAsItIsNowOrChanged},
        {"replaced by a FIFO",
         [](const TempDir&, const std::string& path) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
         },
         Outcome::NotAFile},
        {"replaced by a folder",
         [](const TempDir&, const std::string& path) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
         },
         Outcome::NotAFile},
    };
    TempDir dir;
    const std::string first = dir.WritePattern("first", kBytes);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        paths.push_back(dir.WritePattern("f" + std::to_string(i), kBytes));
    // Settled when seen, so that the seen version may be taken.
    std::this_thread::sleep_for(FileReader::kSettledAge + std::chrono::milliseconds(1100));

    const FileReader::Buffer buffer = FileReader::AllocateBuffer(4 * kBytes);
    FileReader reader;
    ASSERT_TRUE(reader.Open(first)); // the reader knows the file system from here on
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string& path = paths[i];
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        const FileReader::SeenVersion seen{FileVersion::Of(status),
                                           FileReader::StampClockSeconds()};
        rows[i].change(dir, path);

        bool read = reader.Open(path, {}, FileReader::PathSeen::RegularFile, &seen);
        if (read) {
            ASSERT_LE(reader.Length(), 4 * kBytes);
            read = reader.ReadExactly(buffer.get(), reader.Length());
        }
        if (rows[i].outcome == Outcome::NotAFile) {
            EXPECT_FALSE(read);
            EXPECT_EQ(reader.Failure(), (FileReadFailure{FileReadFailure::Kind::Unreadable, 0}));
            continue;
        }
        std::ostringstream now;
        now << std::ifstream(path, std::ios::binary).rdbuf();
        if (rows[i].outcome == Outcome::Read) {
            EXPECT_TRUE(read);
        }
        if (read) {
            // Not EXPECT_EQ: a failure would print both files whole.
            EXPECT_TRUE(std::string(reinterpret_cast<const char*>(buffer.get()), reader.Length()) ==
                        now.str())
                << "read " << reader.Length() << " bytes of a file of " << now.str().size();
        } else {
            EXPECT_EQ(reader.Failure().kind, FileReadFailure::Kind::Changed);
        }
    }
}

// A file that cannot be opened says why, as errno does.
TEST(FileReader, AnOpenThatFailsSaysWhy) {
    TempDir dir;
    FileReader reader;
    EXPECT_FALSE(reader.Open(dir.File("missing")));
    EXPECT_EQ(reader.Failure(), (FileReadFailure{FileReadFailure::Kind::Unreadable, ENOENT}));
}

} // namespace
