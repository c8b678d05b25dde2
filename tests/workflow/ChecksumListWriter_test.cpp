#include "workflow/ChecksumListWriter.h"

#include "platform/AtomicFile.h"
#include "support/FileContents.h"
#include "support/TempDir.h"
#include "workflow/BatchSource.h"
#include "workflow/ChecksumListFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

bool Installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

constexpr const char* kSha256Empty =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

} // namespace

// A list written over stays the file it was: its mode, its owner (we run as
// root here, as sudo does), the links that lead to it.
TEST(SaveChecksumList, KeepsTheOldListsModeOwnerAndLinks) {
    TempDir dir;
    fs::create_directory(dir.File("real"));
    const std::string list = dir.Write("real/SHA256SUMS", "old\n");
    ASSERT_EQ(::chmod(list.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(list.c_str(), 4321, 4322), 0);
    }
    fs::create_symlink("real/SHA256SUMS", dir.File("link"));
    fs::create_symlink("link", dir.File("chain"));

    for (const char* path : {"real/SHA256SUMS", "chain"}) {
        SCOPED_TRACE(path);
        int error = -1;
        ASSERT_TRUE(SaveChecksumList(dir.File(path), std::string("new ") + path + "\n", error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(ReadAll(list), std::string("new ") + path + "\n");
        const struct stat info = StatOf(list);
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        if (root) {
            EXPECT_EQ(info.st_uid, 4321u);
            EXPECT_EQ(info.st_gid, 4322u);
        }
        EXPECT_TRUE(fs::is_symlink(dir.File("link")));
        EXPECT_TRUE(fs::is_symlink(dir.File("chain")));
    }
    // A link to nothing yet makes its target; a loop and a folder are refused.
    fs::create_symlink("later/MD5SUMS", dir.File("dangling"));
    fs::create_directory(dir.File("later"));
    int error = 0;
    ASSERT_TRUE(SaveChecksumList(dir.File("dangling"), "x\n", error));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling")));
    EXPECT_EQ(ReadAll(dir.File("later/MD5SUMS")), "x\n");
    fs::create_symlink("loop", dir.File("loop"));
    EXPECT_FALSE(SaveChecksumList(dir.File("loop"), "x\n", error));
    EXPECT_NE(error, 0);
    EXPECT_FALSE(SaveChecksumList(dir.File("real"), "x\n", error));
    EXPECT_EQ(error, EISDIR);
    EXPECT_EQ(FolderEntries(dir.File("real")), std::vector<std::string>{"SHA256SUMS"});

    // Root saving a new list in a user's folder gives it to the user.
    if (root) {
        fs::create_directory(dir.File("user"));
        ASSERT_EQ(::chown(dir.File("user").c_str(), 4321, 4322), 0);
        ASSERT_TRUE(SaveChecksumList(dir.File("user/SHA1SUMS"), "x\n", error));
        EXPECT_EQ(StatOf(dir.File("user/SHA1SUMS")).st_uid, 4321u);
        EXPECT_EQ(StatOf(dir.File("user/SHA1SUMS")).st_mode & 07777, 0644u);
    }
}

// A save killed midway leaves its temporary behind; its name must never be
// read as a list, whatever the list is called, and a later save removes it
// once it is old. A list name as long as a file system takes still saves.
TEST(SaveChecksumList, TemporariesAreNoListsAndStaleOnesGo) {
    for (int i = 0; i < 500; ++i) {
        const std::string name = NewTemporaryFileName();
        SCOPED_TRACE(name);
        EXPECT_FALSE(ChecksumListFormatOf(name).has_value());
    }
    TempDir dir;
    const std::string stale = dir.Write(".quorbix-tmp-0123456789abcdef", "e3b0  x\n");
    const std::string young = dir.Write(".quorbix-tmp-fedcba9876543210", "e3b0  x\n");
    const time_t then = ::time(nullptr) - 2 * 3600;
    struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, stale.c_str(), times, 0), 0);

    const std::string longName = std::string(NAME_MAX - 8, 'l') + ".sha256";
    ASSERT_EQ(longName.size(), static_cast<std::size_t>(NAME_MAX - 1));
    int error = -1;
    ASSERT_TRUE(SaveChecksumList(dir.File(longName), "x\n", error));
    EXPECT_EQ(error, 0);
    EXPECT_EQ(FolderEntries(dir.Path()),
              (std::vector<std::string>{".quorbix-tmp-fedcba9876543210", longName}));
}

// Every line written is read back, by our own reader and by sha256sum: a
// name that only an escape coreutils lacks could hold is left out.
TEST(ChecksumListText, EveryLineWrittenIsReadBack) {
    TempDir dir;
    const std::vector<std::string> names = {"plain",     "ctrl\x01name",          "del\x7fname",
                                            "tab\tname", "back\\slash and\nline", "sub/x"};
    std::vector<ChecksumListLine> lines;
    std::vector<std::string> written;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const bool writable = name.find_first_of("\x01\x7f") == std::string::npos;
        EXPECT_EQ(ChecksumListNameWritable(name), writable);
        if (name.find('/') != std::string::npos)
            fs::create_directory(dir.File("sub"));
        dir.Write(name, "");
        lines.push_back({dir.File(name), kSha256Empty});
        if (writable)
            written.push_back(name);
    }
    for (ChecksumListStyle style : {ChecksumListStyle::Gnu, ChecksumListStyle::Bsd}) {
        const std::string text = ChecksumListText(lines, "SHA256", style, dir.Path());
        int error = 0;
        ASSERT_TRUE(SaveChecksumList(dir.File("SHA256SUMS"), text, error));
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'),
                  static_cast<std::ptrdiff_t>(written.size()));
        std::optional<BatchSource> back = BatchFromChecksumList(dir.File("SHA256SUMS"), "/", error);
        ASSERT_TRUE(back);
        std::vector<std::string> read;
        for (const BatchItem& item : back->items) {
            EXPECT_EQ(item.kind, BatchItem::Kind::File);
            read.push_back(item.name);
        }
        EXPECT_EQ(read, written);
        if (Installed("sha256sum")) {
            EXPECT_EQ(std::system(("cd '" + dir.Path() + "' && sha256sum --quiet --strict -c " +
                                   "SHA256SUMS")
                                      .c_str()),
                      0);
        }
    }
}
