#pragma once
#include "engines/DigestAlgorithm.h"

#include <blake3.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// BLAKE3 (32-byte digest) on the reference C library. The message is a tree
// of 1 KiB chunks, so one long message is hashed on every core: a large
// update is cut into whole subtrees whose chaining values the shared worker
// pool computes side by side, each by the library's own hasher, and they are
// pushed onto the library's stack of subtrees as its streaming update pushes
// them. The digest is the same whatever the cuts of the updates.
class Blake3Context : public DigestContext {
public:
    // Updates of `sharedFrom` bytes or more are shared out among the cores;
    // kOneCore keeps everything on the caller's thread.
    explicit Blake3Context(std::size_t sharedFrom = kSharedFrom);
    void Update(const unsigned char* data, std::size_t length) override;
    void Final(unsigned char* out) override;
    std::unique_ptr<DigestContext> Clone() const override;
    // A piece of a file at once: 1 MiB takes well under a millisecond.
    std::size_t SliceBytes() const override { return std::size_t{1} << 20; }

    // Below this a single core is as fast: handing out parts costs a few
    // microseconds.
    static constexpr std::size_t kSharedFrom = std::size_t{128} << 10;
    static constexpr std::size_t kOneCore = SIZE_MAX;

private:
    void UpdateOnAllCores(const std::uint8_t* data, std::size_t length);
    void PushCv(const std::uint8_t* cv, std::uint64_t chunkIndex);

    std::size_t m_sharedFrom;
    // The library's state; its stack of subtrees is extended by hand as
    // its update would extend it.
    blake3_hasher m_hasher{};
};
