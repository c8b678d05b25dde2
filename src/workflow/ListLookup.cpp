#include "workflow/ListLookup.h"

#include "platform/RetiredWork.h"

#include <system_error>

ListLookup::ListLookup(std::string path, std::function<void()> wake,
                       std::chrono::milliseconds budget, Finder finder) {
    m_shared->wake = std::move(wake);
    const std::shared_ptr<Shared> shared = m_shared;
    try {
        // Counted while it runs: it may outlive its owner inside a stalled read.
        std::thread([shared, path = std::move(path), finder = std::move(finder),
                     running = RetiredWork::Token()] {
            std::vector<ListedDigest> found = finder(path);
            // Woken under the lock: once the owner has dropped the lookup,
            // nothing calls it any more.
            std::lock_guard lock(shared->mutex);
            if (shared->dropped || shared->timedOut)
                return;
            shared->found = std::move(found);
            shared->ready = true;
            shared->changed.notify_all();
            shared->wake();
        }).detach();
        m_timer = std::thread([shared, budget] {
            std::unique_lock lock(shared->mutex);
            if (shared->changed.wait_for(lock, budget,
                                         [&] { return shared->ready || shared->dropped; }))
                return;
            shared->timedOut = true;
            shared->wake();
        });
    } catch (const std::system_error&) {
        // No thread to read with: the run goes on without lists.
        std::lock_guard lock(m_shared->mutex);
        m_shared->timedOut = true;
    }
}

ListLookup::~ListLookup() {
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->dropped = true;
    }
    m_shared->changed.notify_all();
    // There is no timer to join when starting a thread failed.
    if (m_timer.joinable())
        m_timer.join();
}

bool ListLookup::Ready() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->ready;
}

bool ListLookup::TimedOut() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->timedOut;
}

std::vector<ListedDigest> ListLookup::Take() {
    std::lock_guard lock(m_shared->mutex);
    // The list is moved out, so a second call gets nothing.
    return std::move(m_shared->found);
}
