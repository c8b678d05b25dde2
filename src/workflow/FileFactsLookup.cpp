#include "workflow/FileFactsLookup.h"

#include "platform/RetiredWork.h"
#include "platform/mod_Main.h"

#include <system_error>
#include <thread>
#include <utility>

FileFacts LookAtFile(const std::string& path) {
    return {GetFileLength(path), GetCreateTime(path), GetModifyTime(path)};
}

FileFactsLookup::FileFactsLookup(std::string path, std::function<void()> wake, Looker looker) {
    m_shared->wake = std::move(wake);
    try {
        std::thread([shared = m_shared, path = std::move(path), looker = std::move(looker),
                     running = RetiredWork::Token()] {
            FileFacts facts = looker(path);
            // Woken under the lock: once the owner has dropped the lookup,
            // nothing calls it any more.
            const std::lock_guard lock(shared->mutex);
            if (shared->dropped)
                return;
            shared->facts = std::move(facts);
            shared->wake();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to look with: the facts are not known.
        const std::lock_guard lock(m_shared->mutex);
        m_shared->facts = FileFacts{-1, "None", "None"};
    }
}

FileFactsLookup::~FileFactsLookup() {
    const std::lock_guard lock(m_shared->mutex);
    m_shared->dropped = true;
}

std::optional<FileFacts> FileFactsLookup::Facts() const {
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->facts;
}
