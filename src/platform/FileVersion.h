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
    // same bytes, as far as its status tells.
    bool SameBytesAs(const FileVersion& now) const;
};
