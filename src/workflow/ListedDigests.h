#pragma once
#include "workflow/ChecksumList.h"
#include "workflow/ChecksumListFormat.h"
#include "workflow/DigestKind.h"
#include "workflow/ListSignatureCheck.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The digests that checksum lists beside a file expect of it, so a file can be
// verified without typing a value.
//
// Which lists: the folder of the file is read once; every entry whose name is
// a checksum list's (see ChecksumList.h) is a candidate, except the file
// itself. Candidates are read in byte order of their names, at most
// kMaxListsPerFolder of them (the first ones in that order). A list is read
// only when it is a regular file (after following links) of at most
// kMaxListBytes bytes; FIFOs, devices, sockets and folders are never opened
// for reading, so nothing here can wait on a writer. A list that cannot be
// read is skipped; a folder that cannot be read gives no result.
//
// Which lines: those ParseChecksumListFor gives for the file's own name: the
// name byte for byte, or after "./" (the same file, as "sha256sum ./x" writes
// it), and in a list for this one file (x.iso.sha256 beside x.iso) its bare
// digests. A name with any other folder part ("../x", "sub/x", "/abs/x") or a
// different case does not count.
//
// What a result is of: the candidates of its lines (ChecksumList.h); `kind`
// is the first of them.
//
// Several answers, first list in name order and first line first: a line
// with the same digest as a result and a candidate in common narrows that
// result to the candidates both allow (an unnamed 64-digit value that a
// SHA256SUMS also gives is a SHA-256); a result of one algorithm whose value
// differs from an earlier result of that one algorithm marks the earlier one
// `disputed`, its value kept among the earlier one's `otherValues`, and goes; every other line is a
// result of its own, so a value that may be of another algorithm never disputes a named one.
// Different algorithms of one row (an MD5 and an MD4) are separate results.
//
// Cost: one readdir pass over the folder with a cheap name test per entry,
// then at most kMaxListsPerFolder small reads; of each list only the lines
// that hold the file's name (plain or escaped) are parsed. Synchronous; it
// runs when a file run starts (its lists may switch a row's algorithm before
// the read), off or on the GUI thread.

struct ListedDigest {
    DigestKind kind; // the first candidate
    // Most common first; one when a list names the algorithm. Empty only for
    // a digest of an algorithm the table lacks (`unsupported`).
    std::vector<DigestKind> candidates;
    std::string hex;       // upper case
    std::string listName;  // file name of the list that gave it, e.g. "SHA256SUMS"
    bool disputed = false; // a later line names the file with another digest of this algorithm
    // Those other digests, upper case: a file that matches one of them is
    // not as the lists say either, since they disagree.
    std::vector<std::string> otherValues;
    // Set by whoever checked the file against every candidate and found none
    // to match: the value disagrees whatever its algorithm.
    bool noneMatched = false;
    // The algorithm the table lacks that the list names for this digest
    // ("BLAKE3"), which therefore cannot be checked; empty for ours.
    std::string unsupported;
    // The signatures of the list that gave it, found when the list was read
    // and checked when first asked; null for a list without any. Digests of
    // lists with different signatures are never merged into one result.
    std::shared_ptr<ListSignatureCheck> signature;

    bool Checkable() const { return unsupported.empty(); }
};

inline constexpr std::size_t kMaxListBytes = 1 << 20;
inline constexpr std::size_t kMaxListsPerFolder = 64;

// The checksum lists of one folder, read once, so that the lists beside many
// files of that folder cost one read of the folder (a file list).
struct FolderLists {
    struct List {
        std::string name;
        ChecksumListFormat format;
        std::string bytes;
        bool read = false; // a regular file of at most kMaxListBytes, read whole
        // Its entries by the file they stand for (ListedFileName), each
        // file's in the list's order; made by IndexFolderLists.
        std::unordered_map<std::string, std::vector<ChecksumEntry>> entries;
        bool indexed = false;
        // Its signatures, over the bytes read (ListSignatureCheck); null
        // when it has none.
        std::shared_ptr<ListSignatureCheck> signature;
    };
    bool readable = false;   // the folder was read to its end
    std::vector<List> lists; // in byte order of their names
};
FolderLists ReadFolderLists(const std::string& folder);
// Parses each list read once, whole, and files its entries by the file they
// stand for, in place of its bytes. Looking up one file then costs no search
// through the lists: without it, each of the many files of a folder beside a
// long list would search the whole list for its name.
void IndexFolderLists(FolderLists& folder);
// What the lists of the folder expect of the file `ownName` in it, as
// FindListedDigests gives it. For a file further down, `ownName` is its path
// below the folder (ListedNameBelow): the lines that name it so ("sub/x.iso"
// or "./sub/x.iso") count, as `sha256sum -c` run in the folder reads them.
std::vector<ListedDigest> ListedDigestsIn(const FolderLists& folder, const std::string& ownName);
// The name a list in `folder` gives the file at `filePath`: the path below
// the folder ("x.iso", "sub/x.iso"); empty for a path elsewhere. By the text
// alone: both are paths as the walk of a file list makes them, without "."
// or ".." steps, so no ".." name and no absolute name ever matches one.
std::string ListedNameBelow(const std::string& folder, const std::string& filePath);
// The folder part of a path as FindListedDigests reads it: "." for none.
std::string ListFolderOf(const std::string& filePath);

// Every digest the lists beside `filePath` expect, ordered by row (MD, SHA,
// CRC), within a row those of one candidate before those of several, and
// then in the order the lists gave them; those of algorithms the table
// lacks come last, each algorithm once. `filePath` is the
// path as the OS takes it; its folder part may be absent (the current folder).
std::vector<ListedDigest> FindListedDigests(const std::string& filePath);

// The result to verify a row with: the one whose algorithm the row shows now
// (`shownIndex`, ignored for the CRC row), else the row's first result, else
// null. Points into `found`; never a digest that cannot be checked.
const ListedDigest* PickListedDigest(const std::vector<ListedDigest>& found, HashRow row,
                                     std::int32_t shownIndex);

// The algorithm the table lacks that the lists name the file with, when they
// give no digest of ours for it: the file cannot be checked, and this says
// why. Empty when some listed digest is checkable, or none is listed.
std::string UncheckableAlgorithm(const std::vector<ListedDigest>& found);
