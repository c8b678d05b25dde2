#pragma once
#include "engines/DigestAlgorithm.h"
#include "engines/Md5Kernels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// MD5 on one of our block functions: the message is cut into 64-byte blocks,
// the tail is held until more comes or Final pads it.
class Md5Context : public DigestContext {
public:
    // `blocks` must run on this processor.
    explicit Md5Context(Md5BlockFunction blocks) : m_blocks(blocks) {}
    void Update(const unsigned char* data, std::size_t length) override;
    void Final(unsigned char* out) override;
    // The state is plain data: a copy is a clone.
    std::unique_ptr<DigestContext> Clone() const override;

private:
    Md5BlockFunction m_blocks;
    Md5State m_state = kMd5InitialState;
    std::array<std::uint8_t, 64> m_pending{};
    std::size_t m_pendingSize = 0;
    std::uint64_t m_messageBytes = 0;
};
