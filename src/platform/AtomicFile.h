#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

// Small configuration files, read without ever blocking and replaced so that
// a reader sees either the old or the new file, never a part of one.

enum class ReadOutcome {
    Read,     // a regular file, read in full
    Missing,  // nothing stands at the path
    Unusable, // a folder, FIFO, device, or unreadable
    TooLarge, // a regular file over the size cap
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

// Whom new files and folders are given to. Run as root in another user's
// folder (sudo -E keeps the user's HOME), what we make must stay theirs, or
// they could no longer change or remove it.
struct NewEntryOwner {
    uid_t uid = 0;
    gid_t gid = 0;
    bool refused = false; // set when something new could not be given to them
};

// As root: the owner of the nearest folder that exists on the path, when that
// is not root. Nothing otherwise: new files are then the creator's as usual.
std::optional<NewEntryOwner> OwnerForNewEntries(const std::string& path);

// mkdir -p; folders it creates get the given mode and, with an owner, are
// given to the owner (a folder that cannot be given is removed again and the
// call fails). True when the folder exists.
bool MakeFolders(const std::string& folder, mode_t mode, NewEntryOwner* owner = nullptr);

// The path a chain of symbolic links ends at (which need not exist yet); the
// path itself when it is no link; empty on a loop or an unreadable link.
std::string FinalLinkTarget(const std::string& path);

// The temporary files a replace writes beside its target are named
// ".quorbix-tmp-" and 16 hex digits, whatever the target's name: the name
// fits any file system's limit beside a target of the longest name, matches
// no checksum list's name (a temporary left by a killed save is never read as
// a list), and tells what a later save may remove.
std::string NewTemporaryFileName();
bool IsTemporaryFileName(std::string_view name);

// Removes what a killed replace left in the folder: regular files of the
// temporaries' name, of one link, not changed for at least `minAgeSeconds`,
// and owned by us (or, as root, by the folder's owner, to whom we give what
// we make there). Anything else of that name is left alone.
void RemoveStaleTemporaryFiles(const std::string& folder, long minAgeSeconds);

// Writes bytes to a temporary file beside path, syncs it, gives it the mode
// (and, when running as root, the owner of `previous`; with no previous file,
// newOwner when given) and renames it over path. On any failure the
// temporary file is removed and path is untouched.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           const SmallFile* previous = nullptr, NewEntryOwner* newOwner = nullptr);

// True when the folder takes new files from us (a temporary file beside one
// of its files, for instance).
bool CanCreateFilesIn(const std::string& folder);

// For a file we may write in a folder that takes no new file, where no atomic
// replace is possible: writes bytes over the file in place, cuts it to their
// length and syncs it. Only the file that was read in full as `previous` is
// written (the same file, still of the size read). A longer file first grows
// by its new tail, so a full disk or a size limit meets it before any old byte
// is overwritten; should a later write fail all the same, the old bytes
// (`previous` keeps them) are written back. Either way the file holds the old
// or the new content, on any file system.
bool RewriteFileInPlace(const std::string& path, const std::string& bytes,
                        const SmallFile& previous);
