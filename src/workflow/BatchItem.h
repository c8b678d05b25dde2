#pragma once
#include "platform/FileReader.h"
#include "workflow/DigestKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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
    // The version of the file the walk saw, where it handed the row on
    // straight after its look.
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
    // Its folder holds a checksum list by name: the lists beside it are read
    // (a folder without one costs nothing more).
    bool listsBeside = false;
};

// What a file list is made of.
struct BatchSource {
    std::string folder; // the common folder of the names, absolute
    std::vector<BatchItem> items;
    // A checked list: its file name and the algorithm of its first entry
    // that names one of ours.
    std::string listName;
    std::optional<DigestKind> listKind;
};
