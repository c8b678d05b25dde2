#pragma once
#include "engines/DigestAlgorithm.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The CRC row of the algorithm table: the reflected CRC-32 of cls_CRC32, on
// the same kernel, behind the interface every digest has. The digest is the
// CRC's four bytes, most significant first, so that its hex text is the one
// cls_CRC32 shows ("CBF43926").
class Crc32Context : public DigestContext {
public:
    void Update(const unsigned char* data, std::size_t length) override;
    void Final(unsigned char* out) override;
    std::unique_ptr<DigestContext> Clone() const override;

private:
    std::uint32_t m_register = 0xFFFFFFFFu;
};
