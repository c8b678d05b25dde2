/*
 * Feeds bytes to a libxxhash state in the width chosen at construction, which selects the matching
 * reset, update and digest calls throughout. The first failure clears m_good for good, and Update
 * and Final then do nothing.
 */
#include "engines/Xxh3Context.h"

#include <xxhash.h>

#include <cstring>

Xxh3Context::Xxh3Context(Width width) : m_width(width), m_state(XXH3_createState()) {
    // When allocation fails, the null state short-circuits the reset and m_good becomes false.
    m_good = m_state && (width == Width::Bits64 ? XXH3_64bits_reset(m_state)
                                                : XXH3_128bits_reset(m_state)) == XXH_OK;
}

Xxh3Context::~Xxh3Context() {
    XXH3_freeState(m_state);
}

void Xxh3Context::Update(const unsigned char* data, std::size_t length) {
    if (!m_good || length == 0)
        return;
    m_good = (m_width == Width::Bits64 ? XXH3_64bits_update(m_state, data, length)
                                       : XXH3_128bits_update(m_state, data, length)) == XXH_OK;
}

// Writes 8 or 16 bytes, or leaves `out` untouched after a failure, so Good() must be checked
// before reading it.
void Xxh3Context::Final(unsigned char* out) {
    if (!m_good)
        return;
    if (m_width == Width::Bits64) {
        XXH64_canonical_t canonical;
        XXH64_canonicalFromHash(&canonical, XXH3_64bits_digest(m_state));
        std::memcpy(out, canonical.digest, sizeof canonical.digest);
    } else {
        XXH128_canonical_t canonical;
        XXH128_canonicalFromHash(&canonical, XXH3_128bits_digest(m_state));
        std::memcpy(out, canonical.digest, sizeof canonical.digest);
    }
}

std::unique_ptr<DigestContext> Xxh3Context::Clone() const {
    auto copy = std::make_unique<Xxh3Context>(m_width);
    if (!m_good || !copy->m_good)
        return nullptr;
    // Overwrites the freshly reset state, so both contexts continue independently from the same
    // point.
    XXH3_copyState(copy->m_state, m_state);
    return copy;
}
