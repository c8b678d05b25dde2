/*
 * Feeds a fresh context from memory or from a file's slices, and Finish turns its digest into hex
 * text. An empty string means the context was not created or failed, while "None" means the walk
 * over the file returned false.
 */
#include "engines/mod_Hash.h"

#include "engines/DigestAlgorithm.h"
#include "engines/HexText.h"

#include <memory>

namespace {

std::string Finish(DigestContext& context, const DigestAlgorithm& algorithm) {
    unsigned char digest[kMaxDigestSize];
    context.Final(digest);
    // Final returns nothing, so this check keeps uninitialised bytes from being formatted.
    if (!context.Good())
        return {};
    return HexUpper(digest, algorithm.digestSize);
}

} // namespace

std::string HashBytes(const DigestAlgorithm& algorithm, const void* data, std::size_t length) {
    std::unique_ptr<DigestContext> context = algorithm.create();
    if (!context)
        return {};
    // With length 0 `data` is not touched and may be null; the result is the empty message's
    // digest.
    if (length > 0)
        context->Update(static_cast<const unsigned char*>(data), length);
    return Finish(*context, algorithm);
}

std::string GetHash_File(IFileBytes& file, const DigestAlgorithm& algorithm) {
    std::unique_ptr<DigestContext> context = algorithm.create();
    if (!context)
        return {};
    const bool whole = file.ForEachSlice(
        [&](std::span<const std::uint8_t> slice) {
            context->Update(slice.data(), slice.size());
            return context->Good();
        },
        context->SliceBytes());
    // "None" is a marker, not a digest.
    if (!whole)
        return "None";
    return Finish(*context, algorithm);
}
