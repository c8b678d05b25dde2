#pragma once
// A walk that stalls where a test wants it, as one on a hung network mount
// does: the walk stops just before it looks at `path` (a named path, a
// folder it opens, a checked list or one of its entries; SetWalkProbe) and
// stays there until Release, the end of this object, or a minute, so that a
// fault fails a test instead of hanging it.
#include "workflow/BatchSource.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>

class WalkHold {
public:
    explicit WalkHold(std::string path) {
        SetWalkProbe([this, path = std::move(path)](const std::string& at) {
            if (at == path)
                Hold();
        });
    }
    ~WalkHold() {
        Release();
        SetWalkProbe(nullptr);
    }
    WalkHold(const WalkHold&) = delete;
    WalkHold& operator=(const WalkHold&) = delete;

    // Waits until a walk is held at the path; false after a minute.
    bool WaitHolding() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1),
                                  [this] { return m_holding.load(); });
    }
    bool Holding() const { return m_holding.load(); }
    bool Released() const { return m_released.load(); }
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            m_released = true;
        }
        m_changed.notify_all();
    }

    // Whether `call` returns while the walk is still held. A watchdog lets
    // the walk go after half a minute, so that a call that waits for the
    // walk returns, late, and the answer is false instead of a hung test.
    bool ReturnsWhileHeld(const std::function<void()>& call) {
        std::promise<void> returned;
        std::thread watchdog([this, done = returned.get_future()] {
            if (done.wait_for(std::chrono::seconds(30)) == std::future_status::timeout)
                Release();
        });
        call();
        const bool held = !Released();
        returned.set_value();
        watchdog.join();
        return held;
    }

private:
    void Hold() {
        std::unique_lock lock(m_mutex);
        m_holding = true;
        m_changed.notify_all();
        m_changed.wait_for(lock, std::chrono::minutes(1), [this] { return m_released.load(); });
        m_holding = false;
    }

    std::atomic<bool> m_holding{false};
    std::atomic<bool> m_released{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
};
