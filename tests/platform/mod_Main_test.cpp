/*
 * Checks the file facts (existence, length, creation and modification time) and the text helpers
 * TrimNull and FormatFileTime on real files and fixed instants. Only a regular file, reached
 * directly or through a link, has facts; for anything else the calls answer false, -1 or "None".
 * Times are shown in local time, so tests that expect a fixed text first set a zone with
 * ScopedTimeZone, then build or format the instant. The zone belongs to the whole process, which
 * is why the guard puts it back.
 */
#include "platform/mod_Main.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Runs with TZ set to a POSIX zone rule (no tzdata needed), then restores it.
class ScopedTimeZone {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. tzset
    // then makes the C library take up the new zone.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ"))
            m_saved = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // tzset must follow the change here too, or later conversions could go on using the test's
    // zone.
    ~ScopedTimeZone() {
        if (m_saved.empty())
            unsetenv("TZ");
        else
            setenv("TZ", m_saved.c_str(), 1);
        tzset();
    }

private:
    std::string m_saved;
};

// Reads the date in the zone in force at the time of the call, so a ScopedTimeZone has to exist
// first where a certain zone is meant. struct tm counts years from 1900 and months from 0;
// tm_isdst = -1 leaves it to mktime to find out about summer time.
timespec LocalInstant(int year, int month, int day, int hour, int minute, int second) {
    struct tm local {};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return timespec{mktime(&local), 0};
}

TEST(TrimNull, CutsAtTheFirstNul) {
    EXPECT_EQ(TrimNull("abc"), "abc");
    EXPECT_EQ(TrimNull(""), "");
    // Strings with a NUL inside need their length given, otherwise the constructor would already
    // cut them and TrimNull would have nothing to do.
    EXPECT_EQ(TrimNull(std::string("\0abc", 4)), "");
    EXPECT_EQ(TrimNull(std::string("abc\0def", 7)), "abc");
    EXPECT_EQ(TrimNull(std::string("abc\0\0", 5)), "abc");
}

TEST(FileFacts, RegularFilesAndWhatFollowsLinks) {
    TempDir dir;
    std::string empty = dir.Write("empty", "");
    std::string kilo = dir.Write("kilo.bin", std::string(1024, 'x'));
    std::string hidden = dir.Write(".hidden", "abc");
    std::string readOnly = dir.Write("readonly", "abcd");
    chmod(readOnly.c_str(), 0444);
    // The link must report 1024, the size of its target; the size of the link itself would be the
    // length of the path it holds.
    std::string linkToFile = dir.File("link");
    ASSERT_EQ(symlink(kilo.c_str(), linkToFile.c_str()), 0);

    struct Case {
        std::string path;
        std::int64_t size;
    };
    for (const Case& c : {Case{empty, 0}, Case{kilo, 1024}, Case{hidden, 3}, Case{readOnly, 4},
                          Case{linkToFile, 1024}}) {
        SCOPED_TRACE(c.path);
        EXPECT_TRUE(FileExists(c.path));
        EXPECT_EQ(GetFileLength(c.path), c.size);
        EXPECT_NE(GetModifyTime(c.path), "None");
    }
}

TEST(FileFacts, AnythingButARegularFileIsNoFile) {
    TempDir dir;
    std::string folder = dir.File("folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string socketPath = dir.File("sock");
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must leave room for a closing NUL. copy doesn't write one; it comes from the zeroed
    // address.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    socketPath.copy(address.sun_path, socketPath.size());
    // bind is what creates the socket's entry in the folder.
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    std::string dangling = dir.File("dangling");
    ASSERT_EQ(symlink(dir.File("gone").c_str(), dangling.c_str()), 0);
    std::string linkToFolder = dir.File("folderlink");
    ASSERT_EQ(symlink(folder.c_str(), linkToFolder.c_str()), 0);

    for (const std::string& path :
         {folder, fifo, socketPath, dangling, linkToFolder, dir.File("missing"), std::string("/"),
          std::string("/dev/zero"), std::string("")}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(FileExists(path));
        // -1 keeps "no file" apart from an empty file, whose length is 0.
        EXPECT_EQ(GetFileLength(path), -1);
        EXPECT_EQ(GetCreateTime(path), "None");
        EXPECT_EQ(GetModifyTime(path), "None");
    }
    close(sock);
}

TEST(FileFacts, SizesBeyondFourGibibytes) {
    TempDir dir;
    std::string path = dir.WriteSparse("big", 5ull << 30);
    EXPECT_TRUE(FileExists(path));
    // 5 GiB is 5368709120 bytes; a length cut to 32 bits would come out as 1 GiB. The shift is
    // done in 64 bits because 5 << 30 doesn't fit an int.
    EXPECT_EQ(GetFileLength(path), std::int64_t{5} << 30);
}

TEST(FileFacts, ModifyTimeIsTheLastWriteInLocalTime) {
    TempDir dir;
    std::string path = dir.Write("dated", "x");
    struct Case {
        const char* zone;
        std::function<timespec()> when; // read in the row's zone
        std::string text;
    };
    // POSIX rules count hours west of Greenwich as positive, so CST-8 is eight hours ahead of UTC
    // and EST5 five behind. Instant 0 is therefore 08:00 on 1 January in the first and 19:00 on 31
    // December in the second.
    const Case cases[] = {
        {"CST-8", [] { return LocalInstant(2013, 4, 23, 8, 5, 9); }, "2013-04-23 08:05:09"},
        {"CST-8", [] { return LocalInstant(2001, 2, 3, 0, 0, 0); }, "2001-02-03 00:00:00"},
        {"CST-8", [] { return LocalInstant(1999, 12, 31, 23, 59, 58); }, "1999-12-31 23:59:58"},
        // The epoch is a time like any other (touch -d @0), east, on and west
        // of Greenwich.
        {"CST-8",
         [] {
             return timespec{0, 0};
         },
         "1970-01-01 08:00:00"},
        {"UTC0",
         [] {
             return timespec{0, 0};
         },
         "1970-01-01 00:00:00"},
        {"EST5",
         [] {
             return timespec{0, 0};
         },
         "1969-12-31 19:00:00"},
        {"EST5",
         [] {
             // One second before the epoch is a valid time, so -1 must not be taken for an error
             // mark.
             return timespec{-1, 0};
         },
         "1969-12-31 18:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.text);
        // Has to come before the call of when(), which reads its date in the zone in force.
        ScopedTimeZone zone(c.zone);
        const timespec when = c.when();
        // utimensat takes the access time first, then the modification time.
        timespec times[2] = {when, when};
        ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        EXPECT_EQ(GetModifyTime(path), c.text);
    }
}

TEST(FileFacts, CreateTimeIsTheBirthTimeWhereKept) {
    TempDir dir;
    std::string path = dir.Write("born", "x");
    struct statx info {};
    ASSERT_EQ(statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME, &info), 0);
    // The mask tells which fields were really filled in. Without this bit stx_btime means nothing,
    // and the answer must be "None".
    if (!(info.stx_mask & STATX_BTIME)) {
        EXPECT_EQ(GetCreateTime(path), "None");
        GTEST_SKIP() << "this file system keeps no birth time";
    }
    std::string created = GetCreateTime(path);
    // The expected text is made by FormatFileTime too, so this checks which time is read; the
    // format has its own test.
    EXPECT_EQ(created, FormatFileTime(timespec{static_cast<time_t>(info.stx_btime.tv_sec),
                                               static_cast<long>(info.stx_btime.tv_nsec)}));
    // Setting the last-write time leaves the birth time alone.
    timespec old[2] = {LocalInstant(2001, 1, 1, 0, 0, 0), LocalInstant(2001, 1, 1, 0, 0, 0)};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    EXPECT_EQ(GetCreateTime(path), created);
    // The modification time now lies in 2001, so equal texts would mean that one time is passed
    // off as the other.
    EXPECT_NE(GetModifyTime(path), created);
}

TEST(FormatFileTime, LocalTimeTextOrNone) {
    ScopedTimeZone zone("CST-8");
    EXPECT_EQ(FormatFileTime(timespec{0, 0}), "1970-01-01 08:00:00");
    EXPECT_EQ(FormatFileTime(timespec{0, 1}), "1970-01-01 08:00:00");
    // Parts of a second are dropped, not rounded: 1.999999999 s still shows as second 1.
    EXPECT_EQ(FormatFileTime(timespec{1, 999999999}), "1970-01-01 08:00:01");
    // 16 hours after the epoch plus the zone's 8 make 24, so the date moves on and the time is
    // midnight.
    EXPECT_EQ(FormatFileTime(timespec{16 * 3600, 0}), "1970-01-02 00:00:00");
    EXPECT_EQ(FormatFileTime(timespec{1366675509, 0}), "2013-04-23 08:05:09");
    // A time the conversion cannot represent is no time at all.
    EXPECT_EQ(FormatFileTime(timespec{std::numeric_limits<time_t>::max(), 0}), "None");
}

} // namespace
