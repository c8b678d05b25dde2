/*
 * A helper thread fills a ring of slots in file order while the caller empties it in the same
 * order, both finding piece i in slot i % kSlots. Each slot's full flag, guarded by m_mutex,
 * passes ownership between them, and one condition variable serves both directions. Next relies on
 * the helper for its wake-up, so it may only follow a Start that returned true.
 */
#include "engines/ReadAhead.h"

#include <algorithm>
#include <new>
#include <system_error>

// Rounds up, so a short last piece counts: 10 bytes in pieces of 4 make 3, the last of 2 bytes.
ReadAhead::ReadAhead(FileReader& file, std::uint64_t length, std::size_t pieceBytes)
    : m_file(file), m_length(length), m_pieceBytes(pieceBytes),
      m_pieces((length + pieceBytes - 1) / pieceBytes) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

bool ReadAhead::Start() {
    if (m_pieces == 0)
        return true;
    const auto slotBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(m_pieceBytes, m_length));
    for (Slot& slot : m_slots) {
        slot.data.reset(new (std::nothrow) std::uint8_t[slotBytes]);
        if (!slot.data)
            return false;
    }
    try {
        m_thread = std::thread(&ReadAhead::Run, this);
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void ReadAhead::Run() {
    for (std::uint64_t i = 0; i < m_pieces; ++i) {
        Slot& slot = m_slots[i % kSlots];
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, [&] { return m_stop || !slot.full; });
            if (m_stop)
                return;
        }
        // An empty slot belongs to this thread until it is marked full.
        const auto size = static_cast<std::size_t>(
            std::min<std::uint64_t>(m_pieceBytes, m_length - i * m_pieceBytes));
        // The read runs without the lock, so Next can hand out finished pieces meanwhile.
        const bool ok = m_file.ReadExactly(slot.data.get(), size);
        {
            std::lock_guard lock(m_mutex);
            if (ok) {
                slot.size = size;
                slot.full = true;
            } else {
                m_failed = true;
            }
        }
        m_changed.notify_all();
        if (!ok)
            return;
    }
}

bool ReadAhead::Next(std::span<const std::uint8_t>& piece) {
    piece = {};
    std::unique_lock lock(m_mutex);
    if (m_holding) {
        // Only now may the helper overwrite the piece handed out last; the caller's span ends
        // here.
        m_slots[(m_handedOut - 1) % kSlots].full = false;
        m_holding = false;
        m_changed.notify_all();
    }
    if (m_handedOut == m_pieces)
        return true;
    Slot& slot = m_slots[m_handedOut % kSlots];
    m_changed.wait(lock, [&] { return slot.full || m_failed; });
    // Pieces read before a failure are still handed out; false comes at the first one missing.
    if (!slot.full)
        return false;
    piece = {slot.data.get(), slot.size};
    ++m_handedOut;
    m_holding = true;
    return true;
}
