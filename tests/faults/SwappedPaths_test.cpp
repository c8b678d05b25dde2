// Paths a folder's walk found, swapped for something else between the walk's
// look and their use: a folder or file for a link, a file for a FIFO or a
// device. Nothing outside the named folder is listed or read, a FIFO's
// writer is not let go, and a file's row never shows another file's digest.
// Paths the user named are still followed.
#include "platform/FileReader.h"
#include "support/TempDir.h"
#include "workflow/BatchSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Opens and reads the row's file as a file list's worker does.
bool ReadAsTheListDoes(const BatchItem& item, std::string& bytes, FileReadFailure& failure) {
    FileReader reader;
    const bool opened = reader.Open(item.path, {}, FileReader::PathSeen::RegularFile,
                                    item.seenVersion ? &*item.seenVersion : nullptr) &&
                        reader.SizeKnown();
    bytes.assign(reader.Length(), '\0');
    const bool read = opened && reader.ReadExactly(bytes.data(), bytes.size());
    failure = reader.Failure();
    return read;
}

const BatchItem* RowOf(const BatchSource& source, const std::string& name) {
    for (const BatchItem& item : source.items)
        if (item.name == name)
            return &item;
    return nullptr;
}

} // namespace

// The walk hands over its first group of rows from the folder "a" before it
// opens "z", which the receiver swaps for a link to a folder outside.
TEST(SwappedPaths, AFolderSwappedForALinkDuringTheWalkIsNotWalked) {
    TempDir dir;
    const std::string named = dir.File("named");
    const std::string outside = dir.File("outside");
    for (const std::string& folder : {named, named + "/a", named + "/z", outside})
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    for (int i = 0; i < 100; ++i)
        dir.Write("named/a/" + std::to_string(i), "x");
    dir.Write("named/z/inside", "in");
    dir.Write("outside/secret", "out");

    bool swapped = false;
    std::vector<std::string> names;
    WalkBatchFiles(
        {named}, "", [](const std::string&) {},
        [&](std::vector<BatchItem> items) {
            for (const BatchItem& item : items)
                names.push_back(item.name);
            if (!std::exchange(swapped, true)) {
                ASSERT_EQ(rename((named + "/z").c_str(), (named + "/z.old").c_str()), 0);
                ASSERT_EQ(symlink(outside.c_str(), (named + "/z").c_str()), 0);
            }
        });
    ASSERT_TRUE(swapped);
    for (const std::string& name : names)
        EXPECT_EQ(name.find("secret"), std::string::npos) << name << " was listed";
}

// Each row of a walk is swapped after the walk, then read as the file list
// reads it.
TEST(SwappedPaths, AFileSwappedAfterTheWalkIsNotReadThroughTheSwap) {
    TempDir dir;
    const std::string named = dir.File("named");
    const std::string outside = dir.File("outside");
    for (const std::string& folder : {named, named + "/sub", outside, outside + "/sub"})
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string secret = dir.Write("outside/sub/f", "the bytes of another file");
    for (const char* name : {"untouched", "link", "fifo", "device", "sub/f"})
        dir.Write(std::string("named/") + name, "the file the walk saw");
    const BatchSource source = CollectBatchFiles({named}, "");
    ASSERT_EQ(source.items.size(), 5u);

    ASSERT_EQ(unlink((named + "/link").c_str()), 0);
    ASSERT_EQ(symlink(secret.c_str(), (named + "/link").c_str()), 0);
    ASSERT_EQ(rename((named + "/sub").c_str(), (named + "/sub.old").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/sub").c_str(), (named + "/sub").c_str()), 0);
    ASSERT_EQ(unlink((named + "/fifo").c_str()), 0);
    ASSERT_EQ(mkfifo((named + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(unlink((named + "/device").c_str()), 0);
    const bool device = mknod((named + "/device").c_str(), S_IFCHR | 0644, makedev(1, 3)) == 0;

    // A writer waiting for the FIFO's reader: any open for reading lets it go.
    std::atomic<bool> writerLetGo = false;
    std::thread writer([&] {
        const int fd = open((named + "/fifo").c_str(), O_WRONLY | O_CLOEXEC);
        writerLetGo = true;
        if (fd >= 0)
            close(fd);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // in its open by now

    for (const char* name : {"untouched", "link", "sub/f", "fifo", "device"}) {
        SCOPED_TRACE(name);
        if (std::string(name) == "device" && !device)
            continue; // no mknod here
        const BatchItem* item = RowOf(source, name);
        ASSERT_NE(item, nullptr);
        std::string bytes;
        FileReadFailure failure;
        const bool read = ReadAsTheListDoes(*item, bytes, failure);
        if (std::string(name) == "untouched") {
            EXPECT_TRUE(read);
            EXPECT_EQ(bytes, "the file the walk saw");
            continue;
        }
        EXPECT_FALSE(read) << "read as " << bytes;
        EXPECT_EQ(failure.kind, FileReadFailure::Kind::Unreadable);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(writerLetGo) << "the FIFO was opened";
    // Lets the writer go.
    const int reader = open((named + "/fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    writer.join();
    if (reader >= 0)
        close(reader);
}

// A link the user names, to a file or a folder, is followed as before.
TEST(SwappedPaths, ALinkNamedIsFollowed) {
    TempDir dir;
    const std::string target = dir.File("target");
    ASSERT_EQ(mkdir(target.c_str(), 0755), 0);
    dir.Write("target/f", "inside the folder linked to");
    const std::string file = dir.Write("file", "the file linked to");
    ASSERT_EQ(symlink(target.c_str(), dir.File("folder-link").c_str()), 0);
    ASSERT_EQ(symlink(file.c_str(), dir.File("file-link").c_str()), 0);
    for (const auto& [named, row, expected] :
         {std::tuple{dir.File("folder-link"), "f", "inside the folder linked to"},
          std::tuple{dir.File("file-link"), "file-link", "the file linked to"}}) {
        SCOPED_TRACE(named);
        const BatchSource source = CollectBatchFiles({named}, "");
        const BatchItem* item = RowOf(source, row);
        ASSERT_NE(item, nullptr);
        std::string bytes;
        FileReadFailure failure;
        EXPECT_TRUE(ReadAsTheListDoes(*item, bytes, failure));
        EXPECT_EQ(bytes, expected);
    }
}
