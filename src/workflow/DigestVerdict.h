#pragma once
#include "workflow/DigestKind.h"
#include "workflow/ListSignature.h"

#include <optional>
#include <string>
#include <vector>

// What one row's value was checked against, and the answer; the window shows
// it inside the value field.
struct DigestVerdict {
    bool match = false;
    // The checksum list's file name as it stands in the folder
    // ("SHA256SUMS"); empty for a digest pasted from the clipboard.
    std::string listName;
    // The lists also name the file with another digest of this algorithm.
    bool disputed = false;
    // For a digest that did not name its algorithm and matched none: every
    // algorithm of its length it was checked with. Empty otherwise.
    std::vector<DigestKind> tried;
    // How the list's signature stood; none for a list without one (or a
    // pasted digest). When it is Bad, `match` is false whatever the value:
    // nothing that list says counts.
    std::optional<ListSignature> signature;
};
