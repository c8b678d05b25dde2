#pragma once
#include "workflow/BatchItem.h"

#include <atomic>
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

// The rows a checksum list names, in its order; each expects the digest its
// line gives. A name that leads out of the list's folder tree (an absolute
// path elsewhere, "../", or a link to a file or folder elsewhere, judged as
// the kernel resolves the name) is a row marked Outside and is never read;
// the rows' files are opened beneath the folder (BatchItem::beneath), so the
// judgement holds at the open. No value
// when the list cannot be read (`error` then holds the errno, 0 for a file
// that is no regular file or too large) or holds no usable line (`error` 0).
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
