#pragma once
#include "settings/LaunchLine.h"
#include "workflow/BatchItem.h"
#include "workflow/ChecksumList.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ChecksumEntry;

// The rows of a file list, made without reading any file's content.
//
// From names: each names a file or a folder; a folder adds every file below
// it, recursively, without following symbolic links (a link inside a folder
// is left out) and reading each folder once even where a bind mount loops
// back to it. FIFOs, sockets and devices become rows that are never opened;
// a folder that cannot be read becomes a row that says why. Names are taken
// relative to the common folder of what was named (a named folder counts as
// its own folder) and the rows are in byte order of those names. Relative
// paths are taken from `currentFolder`; a ".." in a name goes up from where
// the name has led so far, links followed, as the kernel takes it. Once
// `stop` (when given) is set, the walk ends early with what it has.
BatchSource CollectBatchFiles(const std::vector<std::string>& paths,
                              const std::string& currentFolder,
                              const std::atomic<bool>* stop = nullptr);

// The rows CollectBatchFiles makes, handed over as the walk finds them and
// in the same order: first `begin` with the common folder (once every named
// path has been looked at, before any row), then `take` with the next rows,
// a group at a time, until the walk ends or `stop` is set. Runs on the
// calling thread; the callbacks run on it too.
void WalkBatchFiles(const std::vector<std::string>& paths, const std::string& currentFolder,
                    const std::function<void(const std::string& folder)>& begin,
                    const std::function<void(std::vector<BatchItem>)>& take,
                    const std::atomic<bool>* stop = nullptr);

// A checksum list to check, as the look at it before its walk found it.
struct CheckedList {
    std::string path;   // absolute, as the kernel takes it
    std::string folder; // its folder: every row's name leads beneath it
    std::string name;   // its file name
    // The algorithm of its first entry that names one of ours.
    std::optional<DigestKind> kind;
};

// What the look at a list named to check found: a fault (with the errno of
// an unreadable list, or the limit a larger one is over), or the list.
struct ChecksumListLook {
    CheckListFault fault = CheckListFault::None;
    int error = 0;
    std::uint64_t limit = 0;
    CheckedList list;
};

// The bytes a list named to check may hold: far more than those looked for
// beside a file.
inline constexpr std::uint64_t kMaxCheckedListBytes = std::uint64_t{256} << 20;

// A quick look at a list named to check, before any window: that it is a
// regular file no larger than kMaxCheckedListBytes that can be opened, and
// that it holds a checksum line. Only as much of it is read as leads to the
// first line that names one of our algorithms (a whole list only where none
// does), so a list of a million lines costs no more than a short one; its
// entries are not looked at.
ChecksumListLook LookAtChecksumList(const std::string& listPath, const std::string& currentFolder);

// The rows of a list looked at, handed over as they are made, in its order,
// a group at a time (as WalkBatchFiles hands a folder's rows), until the
// rows end or `stop` is set; on the calling thread (a run's walk). The list
// is read and parsed whole first, then each entry is looked at where it
// leads. False when the list cannot be read any more or holds no usable
// line now: no rows then.
// `passed`, when given, counts the lines of the list that gave no row
// (ParseChecksumList), so that none goes unseen.
bool WalkChecksumList(const CheckedList& list,
                      const std::function<void(std::vector<BatchItem>)>& take,
                      const std::atomic<bool>* stop = nullptr, PassedLines* passed = nullptr);

// Where tests stall the walk as a folder on a hung mount stalls it: the
// probe runs on the walk's thread before each named path is looked at, each
// folder is opened, a checked list is read and each of its entries is looked
// at, with that path. None in the program; setting another returns once no
// walk is inside the one it replaces.
using WalkProbe = std::function<void(const std::string& path)>;
void SetWalkProbe(WalkProbe probe);

// The rows a checksum list names, in its order; each expects the digest its
// line gives. A name that leads out of the list's folder tree (an absolute
// path elsewhere, "../", or a link to a file or folder elsewhere, judged as
// the kernel resolves the name) is a row marked Outside and is never read;
// the rows' files are opened beneath the folder (BatchItem::beneath), so the
// judgement holds at the open. No value
// when the list cannot be read (`error` then holds the errno, 0 for a file
// that is no regular file or too large) or holds no usable line (`error` 0).
// LookAtChecksumList and WalkChecksumList in one, on the calling thread.
std::optional<BatchSource> BatchFromChecksumList(const std::string& listPath,
                                                 const std::string& currentFolder, int& error);
// The checked list's signatures (LIST.gpg, .asc, .sig, …, or the list itself
// clear-signed), found over exactly the `bytes` read of it and checked when
// a row's verdict first needs them, on a worker. Every row from the list
// takes source.listSignature as its own. Called where the
// list is read.
void SignCheckedList(BatchSource& source, const std::string& listPath, std::string_view bytes);

// The digest table's kind of a list line's algorithm (its first candidate);
// none while the table does not offer it.
std::optional<DigestKind> FirstKindOf(const ChecksumEntry& entry);

// A path's bytes as text to show: UTF-8 as it is, a backslash, line feed,
// carriage return and other control bytes escaped ("\\", "\n", "\r",
// "\x01"), and every byte that is not valid UTF-8 as "\xFF".
std::string DisplayName(std::string_view bytes);

// The path relative to `folder` when it lies inside it, else the path itself.
std::string RelativeTo(const std::string& path, const std::string& folder);
