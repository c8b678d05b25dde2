#pragma once
#include "workflow/FileResults.h"

#include <cstdint>
#include <string>

// What the file work asks of the window. Every call comes on the window's
// own thread.
class IFileView {
public:
    virtual ~IFileView() = default;

    // The text page is in front: bring the file page forward, its fields
    // emptied, as the page switch does.
    virtual void ShowFilePage() = 0;
    // Paint the whole window now, before the long work starts.
    virtual void RepaintWindow() = 0;
    // The MD row's caption ("MD5"), read when the MD pass begins.
    virtual std::string MDRowCaption() const = 0;
    // The six fields and the file page caption, in the designed order.
    virtual void ShowFileResults(const FileResults& results) = 0;
    // One row's digest, recomputed for the file shown.
    virtual void ShowDigest(bool bMD, const std::string& value) = 0;
    // A row whose recomputation was cancelled goes back to the algorithm its
    // shown value was computed with (label, check mark, setting).
    virtual void ShowAlgorithm(bool bMD, std::int32_t index) = 0;
};
