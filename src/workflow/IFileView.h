#pragma once
#include "workflow/DigestKind.h"
#include "workflow/DigestVerdict.h"
#include "workflow/FileResults.h"

#include <cstdint>
#include <optional>
#include <string>

// What the file work asks of the window. Every call comes on the window's
// own thread. The calls go one way: none of them calls back into the file
// work, which has already done its own part of each when it asks.
class IFileView {
public:
    virtual ~IFileView() = default;

    // The text page is in front: bring the file page forward, its fields
    // emptied, as the page switch does. The file work has forgotten what
    // the page showed before.
    virtual void ShowFilePage() = 0;
    // Paint the whole window now, before the long work starts.
    virtual void RepaintWindow() = 0;
    // The six fields and the file page caption, in the designed order.
    virtual void ShowFileResults(const FileResults& results) = 0;
    // One row's digest, recomputed for the file shown; the empty text while
    // the row waits for a new one, and its old one again after a cancel.
    virtual void ShowDigest(HashRow row, const std::string& value) = 0;
    // A row shows this algorithm from now on (label and check mark; the
    // setting holds it already), as a choice from its menu makes it, without
    // a computation of its own: a cancelled recomputation goes back to the
    // algorithm of the value shown, and a checksum list or a pasted digest
    // asks for the one it names.
    virtual void ShowAlgorithm(HashRow row, std::int32_t index) = 0;
    // A cancel took back a menu choice made while the work ran: the row's
    // setting is the algorithm of the value shown again. The row's label
    // follows with ShowAlgorithm.
    virtual void RestoreSetting(HashRow row, std::int32_t index) = 0;
    // The verdict on one row's value, against a checksum list beside the
    // file or a pasted digest; no value takes the row's mark away.
    virtual void ShowVerdict(HashRow row, const std::optional<DigestVerdict>& verdict) = 0;
};
