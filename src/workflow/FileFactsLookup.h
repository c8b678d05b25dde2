#pragma once
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

// The facts of a file the main window shows with its values, as its status
// gave them: the times are put in words (FormatFileTime) on the owner's
// thread, which alone sets the time zone.
struct FileFacts {
    std::int64_t size = -1; // -1: no regular file
    // None where the file system keeps no such time or cannot give it.
    std::optional<struct timespec> created;
    std::optional<struct timespec> modified;
};

// The file's facts as mod_Main gives them (GetFileLength, GetCreateTime,
// GetModifyTime), not yet put in words.
FileFacts LookAtFile(const std::string& path);

// Looks at a file (its size and times) on a thread of its own, so that a
// file on a stalled network mount holds up nobody. `wake` is called, from
// that thread, once the facts are there; the owner then takes them on its
// own thread. Going away waits neither for the thread nor for the look it
// may be stuck in; the facts are then dropped.
class FileFactsLookup {
public:
    // What looks at the file: LookAtFile, or in a test one that stalls.
    using Looker = std::function<FileFacts(const std::string& path)>;

    FileFactsLookup(std::string path, std::function<void()> wake, Looker looker = LookAtFile);
    ~FileFactsLookup();
    FileFactsLookup(const FileFactsLookup&) = delete;
    FileFactsLookup& operator=(const FileFactsLookup&) = delete;

    // The facts, once looked at; none before.
    std::optional<FileFacts> Facts() const;

private:
    struct Shared {
        std::mutex mutex;
        bool dropped = false;
        std::optional<FileFacts> facts;
        std::function<void()> wake;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
};
