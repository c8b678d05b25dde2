#pragma once
#include <functional>
#include <mutex>
#include <utility>

// The callback workers call to tell their owner of progress, where the owner
// may change while they run: work started before the window that shows it
// exists is handed over to that window. Calls and changes may come from any
// thread; a call made while nobody is set does nothing.
class NotifyRelay {
public:
    explicit NotifyRelay(std::function<void()> notify = {}) : m_notify(std::move(notify)) {}

    void Set(std::function<void()> notify) {
        const std::lock_guard lock(m_mutex);
        m_notify = std::move(notify);
    }

    void operator()() {
        const std::lock_guard lock(m_mutex);
        if (m_notify)
            m_notify();
    }

private:
    std::mutex m_mutex;
    std::function<void()> m_notify;
};
