#include "workflow/ListLookup.h"

#include "platform/RetiredWork.h"

#include "platform/mod_Main.h"

#include <system_error>

FileFacts LookAtFile(const std::string& path) {
    return {GetFileLength(path), GetCreateTime(path), GetModifyTime(path)};
}

ListLookup::ListLookup(std::string path, std::function<void()> wake,
                       std::chrono::milliseconds budget, Finder finder, Looker looker) {
    m_shared->wake = std::move(wake);
    const std::shared_ptr<Shared> shared = m_shared;
    try {
        std::thread([shared, path = std::move(path), finder = std::move(finder),
                     looker = std::move(looker), running = RetiredWork::Token()] {
            FileFacts facts = looker(path);
            {
                std::lock_guard lock(shared->mutex);
                shared->facts = std::move(facts);
            }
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
    return std::move(m_shared->found);
}

std::optional<FileFacts> ListLookup::Facts() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->facts;
}
