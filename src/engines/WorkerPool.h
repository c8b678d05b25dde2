#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads that share out the parts of one computation with its caller: Run
// hands the parts out one at a time to whoever is free, the caller among
// them, and returns once every part is done. Several callers may run at
// once; a caller never waits for parts that nobody has started, since it
// takes them itself, so a busy pool only makes a run slower. Parts are
// short (microseconds), so an idle worker looks for more for a while before
// it sleeps, and a caller waits for the last parts without sleeping.
class WorkerPool {
public:
    // `workers` threads beside the callers; none runs every part on the caller.
    explicit WorkerPool(std::size_t workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls part(0) .. part(count - 1), each once, in any order and on any
    // of the threads; `part` must not throw.
    void Run(std::size_t count, const std::function<void(std::size_t)>& part);
    std::size_t Workers() const { return m_threads.size(); }

    // The program's pool: a thread for every core but the caller's.
    static WorkerPool& Shared();

private:
    struct Batch;
    void Work();
    // The first batch with parts left, held; null for none.
    Batch* Hold();
    // Takes parts of `batch` until none is left.
    static void TakeParts(Batch& batch);

    std::mutex m_mutex;
    std::condition_variable m_queued; // sleeping workers wait on it
    std::deque<Batch*> m_batches;     // those with parts not yet handed out
    std::atomic<std::size_t> m_queuedCount{0};
    std::size_t m_sleeping = 0; // with the mutex held
    bool m_stop = false;
    std::vector<std::thread> m_threads;
};
