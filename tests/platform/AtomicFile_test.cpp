/*
 * Checks, on real files in a temporary folder, that a file is replaced whole through a temporary
 * beside it and that leftover temporaries are cleared without touching anything else. Both halves
 * rest on one name form: what the replace creates must be recognised by the name check, since the
 * cleanup goes by name first. Folder listings are compared in full, so a stray entry fails a test
 * as surely as a missing one.
 */
#include "platform/AtomicFile.h"

#include "support/FileContents.h"
#include "support/TempDir.h"

#include <climits>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets both times back without following a symlink, so an aged link is itself old, whatever its
// target's age.
void Age(const std::string& path, long seconds) {
    const time_t then = ::time(nullptr) - seconds;
    struct timespec times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

// The temporary's name is short and fixed in form, whatever the target's:
// a target of the longest name a file system takes is replaced too, and a
// failed replace leaves nothing beside it.
TEST(ReplaceFileAtomically, TemporaryNamesFitBesideAnyTargetAndGoOnFailure) {
    TempDir dir;
    // With a NAME_MAX of 255 this is 250 characters, so a temporary named by adding more than five
    // to the target's name would not fit.
    const std::string longName(NAME_MAX - 5, 'n');
    ASSERT_TRUE(ReplaceFileAtomically(dir.File(longName), "new\n", 0644));
    EXPECT_EQ(ReadAll(dir.File(longName)), "new\n");
    EXPECT_EQ(FolderEntries(dir.Path()), std::vector<std::string>{longName});

    // The rename over a folder fails after the temporary was written.
    fs::create_directory(dir.File("folder"));
    dir.Write("folder/inside", "x");
    EXPECT_FALSE(ReplaceFileAtomically(dir.File("folder"), "new\n", 0644));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::vector<std::string>{"folder", longName}));

    for (int i = 0; i < 200; ++i) {
        const std::string name = NewTemporaryFileName();
        SCOPED_TRACE(name);
        EXPECT_TRUE(IsTemporaryFileName(name));
        EXPECT_LT(name.size(), 64u);
    }
    // Near misses: no digits, a capital among the 16 hex digits, a 17th digit, no leading dot.
    for (const char* other :
         {"", ".quorbix-tmp-", ".quorbix-tmp-0123456789abcdeF", ".quorbix-tmp-0123456789abcdef0",
          "quorbix-tmp-0123456789abcdef", ".SHA1SUMS.icBBLZ"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(IsTemporaryFileName(other));
    }
}

// Only what is plainly a temporary of ours, and old, is removed.
TEST(RemoveStaleTemporaryFiles, RemovesOnlyOldRegularFilesOfOursByName) {
    TempDir dir;
    const std::string stale = ".quorbix-tmp-00000000000000aa";
    const std::string young = ".quorbix-tmp-00000000000000bb";
    const std::string link = ".quorbix-tmp-00000000000000cc";
    const std::string linked = ".quorbix-tmp-00000000000000dd";
    const std::string folder = ".quorbix-tmp-00000000000000ee";
    const std::string foreign = ".quorbix-tmp-00000000000000ff";
    const std::string otherName = ".SHA1SUMS.icBBLZ";
    for (const std::string& name : {stale, young, linked, foreign, otherName})
        dir.Write(name, "partial");
    // A second hard link: the file is regular, old and rightly named, yet must stay.
    ASSERT_EQ(::link(dir.File(linked).c_str(), dir.File("hard").c_str()), 0);
    fs::create_symlink("hard", dir.File(link));
    fs::create_directory(dir.File(folder));
    // Only root can give a file away; otherwise this one stays ours and is removed like the stale
    // one.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(dir.File(foreign).c_str(), 4321, 4321), 0);
    }
    // Two hours against a limit of one, so age spares only the young file.
    for (const std::string& name : {stale, link, linked, folder, foreign, otherName})
        Age(dir.File(name), 2 * 3600);
    Age(dir.File(young), 60);

    RemoveStaleTemporaryFiles(dir.Path(), 3600);
    std::vector<std::string> left = {young, link, linked, folder, otherName, "hard"};
    if (::geteuid() == 0)
        left.push_back(foreign);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(FolderEntries(dir.Path()), left);
}
