#include "platform/FileVersion.h"

namespace {

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

FileVersion FileVersion::Of(const struct stat& info) {
    FileVersion version;
    version.device = info.st_dev;
    version.inode = info.st_ino;
    version.size = info.st_size;
    version.mode = info.st_mode;
    version.links = info.st_nlink;
    version.owner = info.st_uid;
    version.group = info.st_gid;
    version.modified = info.st_mtim;
    version.changed = info.st_ctim;
    return version;
}

bool FileVersion::SameBytesAs(const FileVersion& now, bool watched) const {
    if (now.inode != inode || now.device != device || now.size != size ||
        !SameTime(now.modified, modified))
        return false;
    if (SameTime(now.changed, changed))
        return true;
    if (!watched)
        return false;
    // The status time moved. A changed link count, mode or owner explains
    // that and leaves the bytes alone; nothing else does (a write followed
    // by touch -d, say, which cannot set this time back).
    return now.links != links || now.mode != mode || now.owner != owner || now.group != group;
}
