/*
 * Gathers a file's size and times on a detached thread and passes them to the owner through state
 * that both sides share. The thread stores the facts, then calls the owner's wake, after which
 * Facts returns them. One mutex guards the result and the flag with which the destructor turns a
 * late result away.
 */
#include "workflow/FileFactsLookup.h"

#include "platform/RetiredWork.h"
#include "platform/mod_Main.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <utility>

FileFacts LookAtFile(const std::string& path) {
    FileFacts facts;
    facts.size = GetFileLength(path);
    struct statx info {};
    // Flags of 0 follow a symbolic link, so the type and times are its target's.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_BTIME | STATX_MTIME, &info) != 0 ||
        !(info.stx_mask & STATX_TYPE) || !S_ISREG(info.stx_mode))
        return facts;
    const auto instant = [](const struct statx_timestamp& stamp) {
        struct timespec time {};
        time.tv_sec = static_cast<time_t>(stamp.tv_sec);
        time.tv_nsec = static_cast<long>(stamp.tv_nsec);
        return time;
    };
    if (info.stx_mask & STATX_BTIME)
        facts.created = instant(info.stx_btime);
    if (info.stx_mask & STATX_MTIME)
        facts.modified = instant(info.stx_mtime);
    return facts;
}

FileFactsLookup::FileFactsLookup(std::string path, std::function<void()> wake, Looker looker) {
    m_shared->wake = std::move(wake);
    try {
        std::thread([shared = m_shared, path = std::move(path), looker = std::move(looker),
                     running = RetiredWork::Token()] {
            const FileFacts facts = looker(path);
            // Woken under the lock: once the owner has dropped the lookup,
            // nothing calls it any more.
            const std::lock_guard lock(shared->mutex);
            if (shared->dropped)
                return;
            shared->facts = facts;
            // The mutex is held here and is not recursive, so wake must neither call Facts nor
            // destroy the lookup itself.
            shared->wake();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to look with: the facts are not known.
        const std::lock_guard lock(m_shared->mutex);
        // Default facts (size -1, no times) still count as an answer: Facts returns a value, not
        // nullopt.
        m_shared->facts = FileFacts{};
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
