#pragma once
#include "engines/DigestAlgorithm.h"

#include <cstddef>
#include <memory>

struct XXH3_state_s;

// XXH3 of xxHash, 64 or 128 bits, on libxxhash's streaming state; the digest
// is written as xxhsum prints it (the canonical form, most significant byte
// first).
class Xxh3Context : public DigestContext {
public:
    enum class Width { Bits64, Bits128 };
    explicit Xxh3Context(Width width);
    ~Xxh3Context() override;
    Xxh3Context(const Xxh3Context&) = delete;
    Xxh3Context& operator=(const Xxh3Context&) = delete;

    void Update(const unsigned char* data, std::size_t length) override;
    void Final(unsigned char* out) override;
    bool Good() const override { return m_good; }
    std::unique_ptr<DigestContext> Clone() const override;

private:
    Width m_width;
    XXH3_state_s* m_state;
    bool m_good;
};
