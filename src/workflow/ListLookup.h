#pragma once
#include "workflow/ListedDigests.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Finds the checksum lists beside a file (FindListedDigests) on a thread of
// its own, so that a folder on a stalled network mount holds up nobody.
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

    ListLookup(std::string path, std::function<void()> wake, std::chrono::milliseconds budget,
               Finder finder = FindListedDigests);
    ~ListLookup();
    ListLookup(const ListLookup&) = delete;
    ListLookup& operator=(const ListLookup&) = delete;

    // The lists were read; Take gives what they expect.
    bool Ready() const;
    // The budget passed first: the run goes on without lists.
    bool TimedOut() const;
    std::vector<ListedDigest> Take();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable changed;
        bool ready = false;
        bool timedOut = false;
        bool dropped = false;
        std::vector<ListedDigest> found;
        std::function<void()> wake;
    };
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    std::thread m_timer;
};
