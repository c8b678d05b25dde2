#include "engines/WideLaneMessages.h"

#include "engines/Md5Kernels.h"
#include "engines/Sha256Kernels.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

enum class LengthOrder { LittleEndian, BigEndian };

// The padded end of a message: its bytes after the last whole block, 0x80,
// zeros, and its length in bits (MD5 writes it little-endian, SHA-256
// big-endian). Returns its blocks: one, or two when the length does not fit
// after the bytes.
std::size_t PadTail(const WholeMessage& message, LengthOrder order,
                    std::array<std::uint8_t, 128>& tail) {
    const std::size_t left = message.size % 64;
    if (left > 0)
        std::memcpy(tail.data(), message.data + message.size - left, left);
    tail[left] = 0x80;
    const std::size_t blocks = left + 1 + 8 <= 64 ? 1 : 2;
    std::uint64_t bits = static_cast<std::uint64_t>(message.size) * 8;
    for (std::size_t i = 0; i < 8; ++i, bits >>= 8)
        tail[64 * blocks - (order == LengthOrder::LittleEndian ? 8 - i : 1 + i)] =
            static_cast<std::uint8_t>(bits);
    return blocks;
}

// Up to kWideLaneCount messages: their whole blocks where they lie, then
// their padded ends.
template <typename State>
void InLanes(std::span<const WholeMessage> messages, void (*blocks)(std::span<WideLane<State>>),
             const State& initial, LengthOrder order) {
    std::array<WideLane<State>, kWideLaneCount> lanes{};
    std::array<std::array<std::uint8_t, 128>, kWideLaneCount> tails{};
    const std::span<WideLane<State>> used(lanes.data(), messages.size());
    for (std::size_t l = 0; l < messages.size(); ++l)
        lanes[l] = {messages[l].data, messages[l].size / 64, initial};
    blocks(used);
    for (std::size_t l = 0; l < messages.size(); ++l) {
        lanes[l].count = PadTail(messages[l], order, tails[l]);
        lanes[l].blocks = tails[l].data();
    }
    blocks(used);
    // The digest is the state's words in the length's byte order.
    for (std::size_t l = 0; l < messages.size(); ++l)
        for (std::size_t i = 0; i < initial.size(); ++i)
            for (std::size_t byte = 0; byte < 4; ++byte)
                messages[l].digest[4 * i + byte] = static_cast<unsigned char>(
                    lanes[l].state[i] >>
                    (8 * (order == LengthOrder::LittleEndian ? byte : 3 - byte)));
}

template <typename State>
void AllInLanes(std::span<const WholeMessage> messages, void (*blocks)(std::span<WideLane<State>>),
                const State& initial, LengthOrder order) {
    for (std::size_t first = 0; first < messages.size(); first += kWideLaneCount)
        InLanes(messages.subspan(first, std::min(kWideLaneCount, messages.size() - first)), blocks,
                initial, order);
}

} // namespace

void Md5MessagesInWideLanes(std::span<const WholeMessage> messages) {
    AllInLanes(messages, Md5BlocksWideLanes, kMd5InitialState, LengthOrder::LittleEndian);
}

void Sha256MessagesInWideLanes(std::span<const WholeMessage> messages) {
    AllInLanes(messages, Sha256BlocksWideLanes, kSha256InitialState, LengthOrder::BigEndian);
}
