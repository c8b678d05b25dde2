/*
 * Judges two batch results in a fixed order: a file not read whole settles the answer at once,
 * then sizes and digests are compared. A single difference outweighs a lacking digest, while
 * Identical needs every chosen column filled on both sides.
 */
#include "workflow/TwoFileComparison.h"

namespace {

// Read to its end with its values: a file changed or refused is not.
bool ReadWhole(const BatchResult& result) {
    switch (result.verdict) {
    case BatchVerdict::Missing:
    case BatchVerdict::Unreadable:
    case BatchVerdict::NotRegular:
    case BatchVerdict::Changed:
    case BatchVerdict::Outside:
    case BatchVerdict::MovedAway:
        return false;
    case BatchVerdict::None:
    case BatchVerdict::Match:
    case BatchVerdict::Mismatch:
    case BatchVerdict::Unsupported:
    case BatchVerdict::Disputed:
    case BatchVerdict::BadSignature: // read whole; its list is what is wrong
    case BatchVerdict::New:
    case BatchVerdict::Moved:
        // A negative size counts as not read, whatever the verdict.
        return result.size >= 0;
    }
    return false;
}

} // namespace

TwoFileComparison CompareTwoFiles(const BatchResult& first, const BatchResult& second,
                                  const BatchAlgorithms& algorithms) {
    TwoFileComparison comparison;
    if (!ReadWhole(first) || !ReadWhole(second)) {
        // When neither was read whole, row 0 is named.
        comparison.row = ReadWhole(first) ? 1 : 0;
        return comparison;
    }
    bool allKnown = true;
    bool differ = first.size != second.size;
    for (std::size_t column = 0; column < algorithms.size(); ++column) {
        if (!algorithms[column])
            continue;
        // A column past the end of `hex` counts as a lacking digest.
        const std::string a = column < first.hex.size() ? first.hex[column] : std::string();
        const std::string b = column < second.hex.size() ? second.hex[column] : std::string();
        if (a.empty() || b.empty())
            allKnown = false;
        else if (a != b)
            differ = true;
    }
    // Equal sizes with one digest lacking stay Unreadable without a row; sizes 5 and 6 give
    // Different even then.
    if (differ)
        comparison.outcome = TwoFileComparison::Outcome::Different;
    else if (allKnown)
        comparison.outcome = TwoFileComparison::Outcome::Identical;
    return comparison;
}
