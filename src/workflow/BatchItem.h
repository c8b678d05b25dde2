#pragma once
#include "platform/FileReader.h"
#include "platform/FolderHandle.h"
#include "workflow/DigestKind.h"
#include "workflow/ListSignatureCheck.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A folder that holds a checksum list by name, at or below the folder a file
// list was opened on, and the next such folder above it (null at the top).
// Files of one folder share the same chain.
struct ListFolder {
    std::string path; // absolute, as the rows' paths begin
    std::shared_ptr<const ListFolder> above;
};

// One row of a file list: a file to read, or a name that cannot be read and
// is shown all the same.
struct BatchItem {
    enum class Kind {
        File,       // a regular file when the list was made
        NotRegular, // a FIFO, socket or device: never opened
        Unreadable, // a folder that could not be read (`error` says why)
        Outside,    // a checked list names it outside the list's folder tree
    };
    std::string path; // absolute, the bytes the OS takes
    // As shown and as a list written for the batch's folder names it: the
    // path relative to that folder, or for a checked list its own name.
    std::string name;
    Kind kind = Kind::File;
    int error = 0;
    std::int64_t size = -1; // when the list was made; -1 where unknown
    // Where a folder's walk found the file: it is opened from there without
    // following links. None for a file named.
    std::optional<FileReader::SeenVersion> seenVersion;
    // What a checked list expects of it; none for files not from a list.
    struct Expected {
        DigestKind kind; // the first of the candidates
        std::string hex; // upper case
        // Every algorithm the digest may be of: one when the list names it;
        // none when it is of an algorithm the table lacks.
        std::vector<DigestKind> candidates;
        // That algorithm ("BLAKE3"): the file is read, and not checked.
        std::string unsupported;
    };
    std::optional<Expected> expected;
    // The checked list's signatures, shared by all its rows; null when it
    // has none, or for rows not from a checked list (SignCheckedList).
    std::shared_ptr<ListSignatureCheck> listSignature;
    // A checked list's folder: the row's file is `name` as it leads beneath
    // it (FileReader::OpenBeneath), never `path`, so no link takes the read
    // outside the folder. Null for rows not from a checked list.
    std::shared_ptr<const FolderHandle> beneath;
    // The nearest folder, from its own up to the file list's folder, that
    // holds a checksum list by name; null when none does (such a file costs
    // nothing more). Its lists, then those of the folders above, may name it.
    std::shared_ptr<const ListFolder> listsBeside;
    // A NAME.sig or NAME.asc stands beside the file (the walk saw it among the
    // folder's entries; a named file or a checked list's row was looked for):
    // the worker checks that signature over the file once it is read.
    bool signedBeside = false;
};

// What a file list is made of.
struct BatchSource {
    std::string folder; // the common folder of the names, absolute
    std::vector<BatchItem> items;
    // A checked list: its file name and the algorithm of its first entry
    // that names one of ours.
    std::string listName;
    std::optional<DigestKind> listKind;
    // A checked list's signatures; null when it has none.
    std::shared_ptr<ListSignatureCheck> listSignature;
};
