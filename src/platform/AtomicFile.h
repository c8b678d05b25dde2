#pragma once
#include <cstddef>
#include <string>
#include <sys/types.h>

// Small configuration files, read without ever blocking and replaced so that
// a reader sees either the old or the new file, never a part of one.

enum class ReadOutcome {
    Read,     // a regular file, read in full
    Missing,  // nothing stands at the path
    Unusable, // a folder, FIFO, device, unreadable or over the size cap
};

struct SmallFile {
    std::string bytes;
    mode_t mode = 0; // permission bits of the file read
    uid_t uid = 0;
    gid_t gid = 0;
    dev_t device = 0; // which file was read
    ino_t inode = 0;
};

// Reads a regular file of at most maxBytes. With followLinks false a symbolic
// link at the path counts as unusable.
ReadOutcome ReadSmallFile(const std::string& path, std::size_t maxBytes, SmallFile& out,
                          bool followLinks = true);

// The folder part of a path ("." for a bare name, "/" for a file in the root).
std::string ParentFolder(const std::string& path);

// mkdir -p; folders it creates get the given mode. True when the folder exists.
bool MakeFolders(const std::string& folder, mode_t mode);

// The path a chain of symbolic links ends at (which need not exist yet); the
// path itself when it is no link; empty on a loop or an unreadable link.
std::string FinalLinkTarget(const std::string& path);

// Writes bytes to a temporary file beside path, syncs it, gives it the mode
// (and, when running as root, the owner of `previous`) and renames it over
// path. On any failure the temporary file is removed and path is untouched.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           const SmallFile* previous = nullptr);

// True when the folder takes new files from us (a temporary file beside one
// of its files, for instance).
bool CanCreateFilesIn(const std::string& folder);

// For a file we may write in a folder that takes no new file, where no atomic
// replace is possible: writes bytes over the file in place, cuts it to their
// length and syncs it. Only the file that was read in full as `previous` is
// written (the same file, still of the size read); space for a longer file is
// reserved first, so a full disk or a size limit leaves the old file as it was.
bool RewriteFileInPlace(const std::string& path, const std::string& bytes,
                        const SmallFile& previous);
