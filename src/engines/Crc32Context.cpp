/*
 * Carries the CRC register from one Update to the next; Final writes its complement and leaves the
 * register itself unchanged.
 */
#include "engines/Crc32Context.h"

#include "engines/Crc32Kernels.h"
#include "engines/HexText.h"

void Crc32Context::Update(const unsigned char* data, std::size_t length) {
    m_register = Crc32Update(m_register, data, length);
}

void Crc32Context::Final(unsigned char* out) {
    StoreCrc(~m_register, out);
}

std::unique_ptr<DigestContext> Crc32Context::Clone() const {
    return std::make_unique<Crc32Context>(*this);
}
