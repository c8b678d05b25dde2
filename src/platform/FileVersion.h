#pragma once
#include <ctime>
#include <sys/stat.h>
#include <sys/types.h>

// What a file's status tells of which version of its bytes it holds: the
// file itself, its size and times, and what else moves its status time
// without touching its bytes.
struct FileVersion {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    mode_t mode = 0;
    nlink_t links = 0;
    uid_t owner = 0;
    gid_t group = 0;
    timespec modified{};
    timespec changed{};

    static FileVersion Of(const struct stat& info);

    // Whether the file whose status went from this to `now` still holds the
    // same bytes, as far as its status tells. A moved status time is taken
    // for a link, mode or owner change only while a watch on the file
    // (`watched`) would have seen a write: without one, a write with its
    // times set back plus a chmod would pass.
    bool SameBytesAs(const FileVersion& now, bool watched) const;
};
