#pragma once
#include "engines/DigestAlgorithm.h"

#include <memory>
#include <string>
#include <vector>

// The workflow's typed answer on a list's signature (workflow/ListSignature.h).
struct ListSignature;

// Which computation a file run is: a file's whole run (every row), one row
// computed again for the file shown after an algorithm choice, or the other
// algorithms a listed or pasted digest may be of, computed for its row after
// the first did not match.
enum class FileRunKind { WholeFile, OneRow, OtherAlgorithms };

// How a file run ended.
struct FileRunOutcome {
    enum class Kind {
        Done,       // every pass read the file to its end as one version
        Cancelled,  // stopped by the user
        Changed,    // the file was written to, grown or cut short while read
        Unreadable, // the file could not be opened or read; `error` says why
    };
    Kind kind = Kind::Done;
    int error = 0; // the errno of an unreadable file; 0 where none applies
    // The checksum lists beside the file could not be read in time (a
    // stalled network folder): the values were not checked against them.
    bool listsSkipped = false;
    // The lists name the file only with digests of this algorithm, which the
    // program lacks ("BLAKE3"): the values could not be checked. Empty
    // otherwise.
    std::string uncheckedAlgorithm;
    // The signatures of the lists the values were checked against, and of
    // the file itself, once each was checked: who signed, and whether it
    // holds. Empty where none was signed.
    std::vector<std::shared_ptr<const ListSignature>> signatures;

    bool operator==(const FileRunOutcome&) const = default;
};

// What a file run reports while it goes on, in the order it happens. The
// core says what happened; how it looks (captions, boxes, words) is the
// window's affair. Every call comes on the thread that owns the run.
class IFileRunEvents {
public:
    virtual ~IFileRunEvents() = default;

    // A run begins, before any of its passes.
    virtual void RunBegan(FileRunKind kind) = 0;
    // A row's pass begins, computing `algorithm`.
    virtual void PassBegan(HashRow row, const DigestAlgorithm& algorithm) = 0;
    // The pass has got to one of its progress points: `share` of the way
    // through the pass (0 to 1), as the design counts it (FileProgressSteps.h).
    virtual void PassReached(HashRow row, double share) = 0;
    // The pass ended: `readWhole` when the file was read to its end (a value
    // or the provider's refusal), false when it gave no value.
    virtual void PassEnded(HashRow row, bool readWhole) = 0;
    // The run ended: done, cancelled, or why the file gave no values.
    virtual void RunEnded(FileRunKind kind, const FileRunOutcome& outcome) = 0;
};
