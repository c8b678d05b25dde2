#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

struct DigestAlgorithm;

// A file's bytes as one pass of a file run receives them (FilePassRunner):
// the file is read once and every pass gets every byte.
class IFileBytes {
public:
    virtual ~IFileBytes() = default;
    // Hands the file's bytes to `take` in order, a slice at a time, until
    // the end or until `take` refuses more (answers false). False when the
    // file could not be read whole or the pass was stopped. `sliceBytes`
    // asks for slices of up to that size where the read has them (0: the
    // reader's own).
    virtual bool ForEachSlice(const std::function<bool(std::span<const std::uint8_t>)>& take,
                              std::size_t sliceBytes) = 0;
};

// The digest of a file (any row of the digest table, the CRC among them) as
// upper-case hex text; "None" when the file could not be read whole; the
// empty text when the provider refuses the algorithm, in which case the file
// is not read at all. The file pass runner calls it once per pass.
std::string GetHash_File(IFileBytes& file, const DigestAlgorithm& algorithm);

// Digest of raw bytes with one algorithm of the table, upper-case hex.
std::string HashBytes(const DigestAlgorithm& algorithm, const void* data, std::size_t length);
