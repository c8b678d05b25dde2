#include "engines/Blake3Context.h"

#include "engines/WorkerPool.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kChunk = BLAKE3_CHUNK_LEN;
constexpr std::size_t kCv = BLAKE3_OUT_LEN;
// Each part of a shared update is a subtree of at least this many chunks,
// so that handing it out costs little beside hashing it.
constexpr std::uint64_t kPartChunks = 32;
const std::uint8_t kAnyByte = 0;

std::size_t ChunkStateBytes(const blake3_hasher& hasher) {
    return std::size_t{hasher.chunk.blocks_compressed} * BLAKE3_BLOCK_LEN + hasher.chunk.buf_len;
}

// The library's update, given a whole subtree (two or more chunks, a power
// of two, starting at a multiple of its size) with an empty chunk state,
// leaves the subtree's two halves on its stack as its first two entries.
void SubtreeHalves(const std::uint8_t* input, std::uint64_t chunks, std::uint64_t first,
                   std::uint8_t* halves) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    hasher.chunk.chunk_counter = first;
    blake3_hasher_update(&hasher, input, chunks * kChunk);
    std::memcpy(halves, hasher.cv_stack, 2 * kCv);
}

// The chaining value of a parent node (not the root): two subtrees on the
// stack of a hasher that has seen two chunks are joined once one more byte
// comes.
void ParentCv(const std::uint8_t* halves, std::uint8_t* parent) {
    blake3_hasher hasher;
    blake3_hasher_init(&hasher);
    std::memcpy(hasher.cv_stack, halves, 2 * kCv);
    hasher.cv_stack_len = 2;
    hasher.chunk.chunk_counter = 2;
    blake3_hasher_update(&hasher, &kAnyByte, 1);
    std::memcpy(parent, hasher.cv_stack, kCv);
}

// The halves of the subtree, its parts hashed on the pool's threads.
void SharedSubtreeHalves(const std::uint8_t* input, std::uint64_t chunks, std::uint64_t first,
                         std::uint8_t* halves) {
    WorkerPool& pool = WorkerPool::Shared();
    const std::uint64_t threads = pool.Workers() + 1;
    std::uint64_t parts =
        std::bit_floor(std::min<std::uint64_t>(4 * threads, chunks / kPartChunks));
    if (parts < 2 || pool.Workers() == 0) {
        SubtreeHalves(input, chunks, first, halves);
        return;
    }
    const std::uint64_t partChunks = chunks / parts;
    std::vector<std::uint8_t> cvs(parts * kCv);
    pool.Run(parts, [&](std::size_t part) {
        std::uint8_t partHalves[2 * kCv];
        SubtreeHalves(input + part * partChunks * kChunk, partChunks, first + part * partChunks,
                      partHalves);
        ParentCv(partHalves, &cvs[part * kCv]);
    });
    for (; parts > 2; parts /= 2)
        for (std::uint64_t i = 0; i < parts / 2; ++i)
            ParentCv(&cvs[2 * i * kCv], &cvs[i * kCv]);
    std::memcpy(halves, cvs.data(), 2 * kCv);
}

} // namespace

Blake3Context::Blake3Context(std::size_t sharedFrom) : m_sharedFrom(sharedFrom) {
    blake3_hasher_init(&m_hasher);
}

void Blake3Context::Update(const unsigned char* data, std::size_t length) {
    if (length >= m_sharedFrom && WorkerPool::Shared().Workers() > 0)
        UpdateOnAllCores(data, length);
    else
        blake3_hasher_update(&m_hasher, data, length);
}

// As the library's update, with its subtrees hashed on every core.
void Blake3Context::UpdateOnAllCores(const std::uint8_t* data, std::size_t length) {
    if (const std::size_t held = ChunkStateBytes(m_hasher); held > 0) {
        const std::size_t take = std::min(kChunk - held, length);
        blake3_hasher_update(&m_hasher, data, take);
        data += take;
        length -= take;
        if (length == 0)
            return;
        // More comes, so the full chunk is not the last: the library pushes
        // it when one more byte comes, which is then taken back.
        blake3_hasher_update(&m_hasher, &kAnyByte, 1);
        m_hasher.chunk.buf_len = 0;
        m_hasher.chunk.buf[0] = 0;
    }
    while (length > kChunk) {
        std::uint64_t subtree = std::bit_floor(static_cast<std::uint64_t>(length));
        const std::uint64_t before = m_hasher.chunk.chunk_counter * kChunk;
        while (((subtree - 1) & before) != 0)
            subtree /= 2;
        const std::uint64_t chunks = subtree / kChunk;
        const std::uint64_t first = m_hasher.chunk.chunk_counter;
        if (chunks == 1) {
            // Not the last chunk: more than a chunk is left.
            blake3_hasher_update(&m_hasher, data, kChunk);
            blake3_hasher_update(&m_hasher, &kAnyByte, 1);
            m_hasher.chunk.buf_len = 0;
            m_hasher.chunk.buf[0] = 0;
        } else {
            std::uint8_t halves[2 * kCv];
            SharedSubtreeHalves(data, chunks, first, halves);
            PushCv(halves, first);
            PushCv(halves + kCv, first + chunks / 2);
            m_hasher.chunk.chunk_counter = first + chunks;
        }
        data += subtree;
        length -= static_cast<std::size_t>(subtree);
    }
    blake3_hasher_update(&m_hasher, data, length);
}

// The library's push: subtrees complete before `chunkIndex` are joined first.
void Blake3Context::PushCv(const std::uint8_t* cv, std::uint64_t chunkIndex) {
    const auto keep = static_cast<std::size_t>(std::popcount(chunkIndex));
    while (m_hasher.cv_stack_len > keep) {
        std::uint8_t* top = &m_hasher.cv_stack[(m_hasher.cv_stack_len - 2) * kCv];
        ParentCv(top, top);
        --m_hasher.cv_stack_len;
    }
    std::memcpy(&m_hasher.cv_stack[m_hasher.cv_stack_len * kCv], cv, kCv);
    ++m_hasher.cv_stack_len;
}

void Blake3Context::Final(unsigned char* out) {
    blake3_hasher_finalize(&m_hasher, out, BLAKE3_OUT_LEN);
}

std::unique_ptr<DigestContext> Blake3Context::Clone() const {
    return std::make_unique<Blake3Context>(*this);
}
