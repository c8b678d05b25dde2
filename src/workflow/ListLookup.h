#pragma once
#include "workflow/ListedDigests.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The facts of a file the main window shows with its values.
struct FileFacts {
    std::int64_t size = -1; // -1: no regular file
    std::string createTime; // "None" where not known
    std::string modifyTime;
};
// The file's facts as mod_Main gives them.
FileFacts LookAtFile(const std::string& path);

// Looks at a file (LookAtFile) and then finds the checksum lists beside it
// (FindListedDigests) on a thread of its own, so that a file or folder on a
// stalled network mount holds up nobody.
// `wake` is called, from another thread, once the lists are read or once
// `budget` has passed without them; the owner then looks at Ready/TimedOut
// on its own thread. It runs under a lock of the lookup's: it must be cheap
// and must not call back into the lookup.
//
// The lookup thread owns what it uses: going away neither waits for it nor
// for a read it is stuck in; its answer is then dropped.
class ListLookup {
public:
    // What reads the lists: FindListedDigests, or in a test one that stalls
    // as a folder on a hung network mount does.
    using Finder = std::function<std::vector<ListedDigest>(const std::string& path)>;
    // What looks at the file: LookAtFile, or in a test one that stalls.
    using Looker = std::function<FileFacts(const std::string& path)>;

    ListLookup(std::string path, std::function<void()> wake, std::chrono::milliseconds budget,
               Finder finder = FindListedDigests, Looker looker = LookAtFile);
    ~ListLookup();
    ListLookup(const ListLookup&) = delete;
    ListLookup& operator=(const ListLookup&) = delete;

    // The lists were read; Take gives what they expect.
    bool Ready() const;
    // The budget passed first: the run goes on without lists.
    bool TimedOut() const;
    std::vector<ListedDigest> Take();
    // The file's facts, looked at before its lists: there once Ready, and
    // often also when the lists timed out; none while the look has not returned.
    std::optional<FileFacts> Facts() const;

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool ready = false;
        bool timedOut = false;
        bool dropped = false;
        std::vector<ListedDigest> found;
        std::optional<FileFacts> facts;
        std::function<void()> wake;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::thread m_timer;
};
