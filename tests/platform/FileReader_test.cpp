#include "platform/FileReader.h"
#include "platform/FolderHandle.h"
#include "support/PageCache.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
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

// Whether this process may take a read lease on the file (its owner, or with
// CAP_LEASE, on a file system that grants leases).
bool ReadLeaseGranted(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool granted =
        fd >= 0 && fcntl(fd, F_SETSIG, SIGURG) == 0 && fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    if (fd >= 0)
        close(fd);
    return granted;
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

// Another program with the file open for writing while it is read: a write
// under way stamps the file's times when it starts (before the open looks at
// them) and is reported when it ends (after the last look), and a write
// through a mapping whose page is already writable is neither stamped nor
// reported. Whatever was written, a file open for writing at any time during
// the read gives no value; one open for writing only before it is read.
TEST(FileReader, AFileOpenForWritingDuringTheReadIsChanged) {
    struct Writer {
        std::string path;
        int fd = -1;
        unsigned char* map = nullptr;
        ~Writer() {
            if (map)
                munmap(map, kFileBytes);
            if (fd >= 0)
                close(fd);
        }
        void Open() {
            fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
            ASSERT_GE(fd, 0);
        }
        // Mapped and written once, so that the page stays writable; only the
        // mapping keeps the file open for writing.
        void Map() {
            Open();
            void* at = mmap(nullptr, kFileBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            ASSERT_NE(at, MAP_FAILED);
            map = static_cast<unsigned char*>(at);
            map[0] = PatternByte(0);
            close(std::exchange(fd, -1));
        }
    };
    struct Row {
        const char* name;
        std::function<void(Writer&)> before; // the open
        std::function<void(Writer&)> during; // after the first piece
        bool changed;
    };
    const Row rows[] = {
        {"open for writing from before the open, nothing written yet", [](Writer& w) { w.Open(); },
         [](Writer&) {}, true},
        {"mapped for writing before the open, written through the mapping midway",
         [](Writer& w) { w.Map(); }, [](Writer& w) { w.map[10] = 'z'; }, true},
        {"opened for writing midway and left open", [](Writer&) {}, [](Writer& w) { w.Open(); },
         true},
        {"open for writing before the open only",
         [](Writer& w) {
             w.Open();
             close(std::exchange(w.fd, -1));
         },
         [](Writer&) {}, false},
        {"written through a mapping let go of before the open",
         [](Writer& w) {
             w.Map();
             munmap(std::exchange(w.map, nullptr), kFileBytes);
         },
         [](Writer&) {}, false},
    };
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kMiB);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        const std::string path = dir.WritePattern("f", kFileBytes);
        if (!ReadLeaseGranted(path))
            GTEST_SKIP() << "no read lease can be taken on " << dir.Path();
        Writer writer{path};
        row.before(writer);
        FileReader reader;
        ASSERT_TRUE(reader.Open(path));
        bool whole = reader.ReadExactly(buffer.get(), kMiB);
        row.during(writer);
        for (std::size_t offset = kMiB; whole && offset < kFileBytes; offset += kMiB)
            whole =
                reader.ReadExactly(buffer.get(), std::min<std::size_t>(kMiB, kFileBytes - offset));
        EXPECT_EQ(whole, !row.changed);
        EXPECT_EQ(reader.Failure().kind,
                  row.changed ? FileReadFailure::Kind::Changed : FileReadFailure::Kind::None);
    }
}

// A status time that moved is explained by a link, mode or owner change only
// where a watch would have seen a write: a settled file read in one call has
// none, and a write with its times set back plus a chmod (or a link, or a
// chown) would pass for no change.
TEST(FileReader, ASettledFileReadWithoutAWatchTakesNoStatusChangeForNone) {
    constexpr std::size_t kBytes = 64 * 1024;
    const ChangeRow rows[] = {
        {"rewritten, times set back, then its mode changed",
         [](const std::string& path) {
             RewriteKeepingTime(path, 100);
             ASSERT_EQ(chmod(path.c_str(), 0640), 0);
         },
         true},
        {"rewritten, times set back, then linked",
         [](const std::string& path) {
             RewriteKeepingTime(path, 100);
             ASSERT_EQ(link(path.c_str(), (path + ".link").c_str()), 0);
         },
         true},
        {"rewritten, times set back, then its group changed",
         [](const std::string& path) {
             RewriteKeepingTime(path, 100);
             struct stat was {};
             ASSERT_EQ(stat(path.c_str(), &was), 0);
             ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), was.st_gid + 1), 0);
         },
         true},
    };
    TempDir dir;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        paths.push_back(dir.WritePattern("f" + std::to_string(i), kBytes));
    std::this_thread::sleep_for(FileReader::kSettledAge + std::chrono::milliseconds(1100));
    const FileReader::Buffer buffer = FileReader::AllocateBuffer(kBytes);
    FileReader reader;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        if (i == 2 && geteuid() != 0)
            continue; // only root gives a file to another group at will
        ASSERT_TRUE(reader.Open(paths[i]));
        rows[i].change(paths[i]);
        EXPECT_FALSE(reader.ReadExactly(buffer.get(), kBytes));
        EXPECT_EQ(reader.Failure().kind, FileReadFailure::Kind::Changed);
    }
}

// A file read in one call is one version of the file whether it was written
// moments ago (watched from its first read) or its status has not moved for
// a while (judged by its status alone): a write between the open and the
// read, even with the time set back, is seen. So is a status change there:
// no watch stood yet to tell it from a write with its times set back.
TEST(FileReader, AFileReadInOneCallIsOneVersionFreshOrSettled) {
    constexpr std::size_t kBytes = 64 * 1024;
    const ChangeRow rows[] = {
        {"untouched", [](const std::string&) {}, false},
        {"rewritten at the same size, its time set back",
         [](const std::string& path) { RewriteKeepingTime(path, 100); }, true},
        {"deleted", [](const std::string& path) { ASSERT_EQ(unlink(path.c_str()), 0); }, true},
        {"made unreadable", [](const std::string& path) { ASSERT_EQ(chmod(path.c_str(), 0), 0); },
         true},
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
            const bool changed = rows[i].changed;
            ASSERT_TRUE(reader.Open(paths[i]));
            rows[i].change(paths[i]);
            const bool read = reader.ReadExactly(buffer.get(), kBytes);
            EXPECT_EQ(read, !changed);
            EXPECT_EQ(reader.Failure().kind,
                      changed ? FileReadFailure::Kind::Changed : FileReadFailure::Kind::None);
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

// A path a folder's walk found is opened from the walked folder: whatever
// took the path's place since (a file renamed over it, or written to) is read
// as a whole version of what is there now, or refused as changed; a FIFO,
// folder or link put there is refused as no file, neither opened nor
// followed.
TEST(FileReader, APathAWalkFoundIsOpenedAsWhatIsThereNow) {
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
        {"replaced by a link to a file",
         [](const TempDir& dir, const std::string& path) {
             ASSERT_EQ(unlink(path.c_str()), 0);
             ASSERT_EQ(symlink(dir.File("first").c_str(), path.c_str()), 0);
         },
         Outcome::NotAFile},
    };
    TempDir dir;
    const std::string first = dir.WritePattern("first", kBytes);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        paths.push_back(dir.WritePattern("f" + std::to_string(i), kBytes));
    const FileReader::SeenVersion seen{std::make_shared<const FolderHandle>(dir.Path())};
    ASSERT_GE(seen.walkedFrom->Fd(), 0);

    const FileReader::Buffer buffer = FileReader::AllocateBuffer(4 * kBytes);
    FileReader reader;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        const std::string& path = paths[i];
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
