#pragma once
// A read that stalls where a test wants it, as one on a hung disk or network
// mount does: the file run's reader stops just before the piece at `offset`
// of `path` (a multiple of FilePassRunner::kPieceBytes), after letting
// `letThrough` earlier reads of the file pass that point. Other reads go on
// meanwhile. The hold lasts until Release, the end of this object, or a
// minute, so that a fault fails a test instead of hanging it.
#include "engines/FilePassRunner.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

class ReadHold {
public:
    ReadHold(std::string path, std::uint64_t offset, int letThrough = 0)
        : m_letThrough(letThrough) {
        FilePassRunner::SetReadProbe(
            [this, path = std::move(path), offset](const std::string& read, std::uint64_t at) {
                if (read == path && at == offset && m_reached.fetch_add(1) == m_letThrough)
                    Hold();
            });
    }
    ~ReadHold() {
        Release();
        FilePassRunner::SetReadProbe(nullptr);
    }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

    // The read is held now.
    bool Holding() const { return m_holding; }
    // The held read was let go and has gone on from there.
    bool Passed() const { return m_passed; }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    void Hold() {
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released; });
        m_holding = false;
        m_passed = true;
    }

    const int m_letThrough;
    std::atomic<int> m_reached{0};
    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_passed{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};
