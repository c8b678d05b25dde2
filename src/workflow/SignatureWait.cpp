/*
 * Runs the signature checks one after another on a detached thread and leaves the answer in a
 * block that the thread and the object both own. The block's mutex guards the flags and the
 * answer.
 */
#include "workflow/SignatureWait.h"

#include <system_error>
#include <thread>
#include <utility>

SignatureWait::SignatureWait(std::vector<std::shared_ptr<ListSignatureCheck>> lists,
                             std::string filePath, std::function<void()> wake) {
    m_shared->wake = std::move(wake);
    // The thread captures this copy and not `this`, since the object may be gone before the checks
    // end.
    const std::shared_ptr<Shared> shared = m_shared;
    try {
        std::thread([shared, lists = std::move(lists), filePath = std::move(filePath)] {
            for (const std::shared_ptr<ListSignatureCheck>& list : lists)
                list->Result();
            std::optional<ListSignature> file;
            if (const std::shared_ptr<ListSignatureCheck> own =
                    ListSignatureCheck::ForFile(filePath))
                file = own->Result();
            const std::lock_guard lock(shared->mutex);
            if (shared->dropped)
                return;
            shared->file = std::move(file);
            shared->ready = true;
            // Called with the mutex held, so the destructor waits for a wake under way; wake
            // itself must not call Ready or FileSignature.
            shared->wake();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to check with: the signatures stay unknown, and are said so.
        const std::lock_guard lock(m_shared->mutex);
        // wake is not called on this path; only Ready tells.
        m_shared->ready = true;
    }
}

SignatureWait::~SignatureWait() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->dropped = true;
}

bool SignatureWait::Ready() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->ready;
}

std::optional<ListSignature> SignatureWait::FileSignature() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->file;
}
