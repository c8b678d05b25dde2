#include "engines/Md5Messages.h"

#include "engines/Md5Kernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The padded end of a message: its bytes after the last whole block, 0x80,
// zeros, and its length in bits. Returns its blocks: one, or two when the
// length does not fit after the bytes.
std::size_t PadTail(const WholeMessage& message, std::array<std::uint8_t, 128>& tail) {
    const std::size_t left = message.size % 64;
    if (left > 0)
        std::memcpy(tail.data(), message.data + message.size - left, left);
    tail[left] = 0x80;
    const std::size_t blocks = left + 1 + 8 <= 64 ? 1 : 2;
    std::uint64_t bits = static_cast<std::uint64_t>(message.size) * 8;
    for (std::size_t i = 0; i < 8; ++i, bits >>= 8)
        tail[64 * blocks - 8 + i] = static_cast<std::uint8_t>(bits);
    return blocks;
}

void InLanes(std::span<const WholeMessage> messages) {
    std::array<Md5Lane, kMd5LaneCount> lanes{};
    std::array<std::array<std::uint8_t, 128>, kMd5LaneCount> tails{};
    const std::span<Md5Lane> used(lanes.data(), messages.size());
    for (std::size_t l = 0; l < messages.size(); ++l)
        lanes[l] = {messages[l].data, messages[l].size / 64, kMd5InitialState};
    Md5BlocksWideLanes(used);
    for (std::size_t l = 0; l < messages.size(); ++l) {
        lanes[l].count = PadTail(messages[l], tails[l]);
        lanes[l].blocks = tails[l].data();
    }
    Md5BlocksWideLanes(used);
    for (std::size_t l = 0; l < messages.size(); ++l)
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t byte = 0; byte < 4; ++byte)
                messages[l].digest[4 * i + byte] =
                    static_cast<unsigned char>(lanes[l].state[i] >> (8 * byte));
}

} // namespace

void Md5MessagesInWideLanes(std::span<const WholeMessage> messages) {
    for (std::size_t first = 0; first < messages.size(); first += kMd5LaneCount)
        InLanes(messages.subspan(first, std::min(kMd5LaneCount, messages.size() - first)));
}
