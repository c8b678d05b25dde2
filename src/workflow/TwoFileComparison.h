#pragma once
#include "workflow/BatchRun.h"
#include "workflow/FileBatch.h"

#include <cstddef>
#include <optional>

// Two files named or dropped together, told apart by their digests.
struct TwoFileComparison {
    enum class Outcome {
        Identical, // both read whole, every digest computed of both equal
        Different, // their sizes or a digest computed of both differ
        Unreadable // one was not read whole (`row` says which), or a digest is lacking
    };
    Outcome outcome = Outcome::Unreadable;
    // For Unreadable: the row (0 or 1) that was not read; none when both were
    // read and a digest could not be computed of one.
    std::optional<std::size_t> row;
};

// The two rows' results against each other, by every column the batch
// computed.
TwoFileComparison CompareTwoFiles(const BatchResult& first, const BatchResult& second,
                                  const BatchAlgorithms& algorithms);
