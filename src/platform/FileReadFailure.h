#pragma once

// Why a file's bytes could not be taken as its value. The core reports it as
// it is; the window puts it into words.
struct FileReadFailure {
    enum class Kind {
        None,       // read to its end as one version of the file
        Unreadable, // could not be opened or read; `error` says why
        Changed,    // written to, grown or cut short while it was read
    };
    Kind kind = Kind::None;
    // The errno of an unreadable file; 0 where none applies.
    int error = 0;

    bool operator==(const FileReadFailure&) const = default;
};
