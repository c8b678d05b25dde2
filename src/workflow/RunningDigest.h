#pragma once
#include "engines/DigestAlgorithm.h"
#include "workflow/DigestKind.h"

#include <memory>
#include <string>

// One digest computed over a file's bytes as a file list reads it.
struct RunningDigest {
    DigestKind kind;
    const DigestAlgorithm* algorithm = nullptr;
    // Made once the file is open; null before, when the provider refused it,
    // and when the digest waits to be computed over the whole file together
    // with other files' (`deferred`).
    std::unique_ptr<DigestContext> context;
    bool deferred = false;
    // Upper-case hex once computed; empty when refused.
    std::string hex;
};
