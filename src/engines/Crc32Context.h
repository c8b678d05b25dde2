#pragma once
#include "engines/DigestAlgorithm.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The CRC row of the algorithm table: the reflected CRC-32 (0xEDB88320) on
// the fastest kernel of Crc32Kernels, behind the interface every digest has.
// The digest is the CRC's four bytes, most significant first, so that its
// hex text is the one the window shows ("CBF43926").
class Crc32Context : public DigestContext {
public:
    void Update(const unsigned char* data, std::size_t length) override;
    void Final(unsigned char* out) override;
    std::unique_ptr<DigestContext> Clone() const override;

private:
    std::uint32_t m_register = 0xFFFFFFFFu;
};
