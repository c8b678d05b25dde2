/*
 * Buffers input of any length into 64-byte blocks for the block function. Final pads through
 * Update itself, which uses up the state, so a digest of the message so far needs a Clone first.
 */
#include "engines/Md5Context.h"

#include <algorithm>
#include <cstring>

void Md5Context::Update(const unsigned char* data, std::size_t length) {
    m_messageBytes += length;
    if (m_pendingSize > 0) {
        const std::size_t taken = std::min(length, m_pending.size() - m_pendingSize);
        std::memcpy(m_pending.data() + m_pendingSize, data, taken);
        m_pendingSize += taken;
        data += taken;
        length -= taken;
        if (m_pendingSize < m_pending.size())
            return;
        m_blocks(m_state, m_pending.data(), 1);
        m_pendingSize = 0;
    }
    // Reached only with nothing pending, so whole blocks are hashed straight from the caller's
    // memory without a copy.
    const std::size_t wholeBlocks = length / 64;
    if (wholeBlocks > 0)
        m_blocks(m_state, data, wholeBlocks);
    m_pendingSize = length % 64;
    std::memcpy(m_pending.data(), data + wholeBlocks * 64, m_pendingSize);
}

void Md5Context::Final(unsigned char* out) {
    // 0x80, zeros up to 56 bytes into a block, then the length in bits, little-endian.
    const std::uint64_t messageBits = m_messageBytes * 8;
    std::array<std::uint8_t, 72> padding{};
    padding[0] = 0x80;
    // With 60 bytes pending the length no longer fits: 120 - 60 = 60 bytes of fill plus 8 complete
    // two blocks. The longest padding, at 56 pending, is 72 bytes.
    const std::size_t zeroFill = (m_pendingSize < 56 ? 56 : 120) - m_pendingSize;
    for (std::size_t i = 0; i < 8; ++i)
        padding[zeroFill + i] = static_cast<std::uint8_t>(messageBits >> (8 * i));
    Update(padding.data(), zeroFill + 8);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t byte = 0; byte < 4; ++byte)
            out[4 * i + byte] = static_cast<unsigned char>(m_state[i] >> (8 * byte));
}

std::unique_ptr<DigestContext> Md5Context::Clone() const {
    return std::make_unique<Md5Context>(*this);
}
