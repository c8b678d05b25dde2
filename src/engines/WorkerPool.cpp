/*
 * Run keeps its Batch on its own stack, queues a pointer to it and works through the parts beside
 * whichever workers pick it up. A worker registers through Hold, draws indexes in TakeParts,
 * unlinks the drained batch and then lets go of it. The mutex guards the queue, m_stop and
 * m_sleeping, while the atomics let parts be drawn and idle workers poll without locking.
 */
#include "engines/WorkerPool.h"

#include <algorithm>
#include <chrono>

namespace {

// How long an idle worker looks for parts before it sleeps: longer than the
// gap between two pieces of a file's read.
constexpr std::chrono::microseconds kLookBeforeSleeping{200};

} // namespace

struct WorkerPool::Batch {
    const std::function<void(std::size_t)>* part = nullptr;
    std::size_t count = 0;
    // Runs past count, since a thread learns that the batch is drained by drawing an index too
    // high.
    std::atomic<std::size_t> next{0};
    // Workers that hold the batch; the caller's frame outlives them all.
    std::atomic<std::size_t> holders{0};
};

WorkerPool::WorkerPool(std::size_t workers) {
    for (std::size_t i = 0; i < workers; ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break; // fewer threads: the callers do the rest
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_queued.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

WorkerPool& WorkerPool::Shared() {
    // hardware_concurrency() may return 0 for unknown; the max keeps the subtraction from
    // wrapping, so 0 or 1 gives no workers and 8 gives 7.
    static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()) - 1);
    return pool;
}

void WorkerPool::TakeParts(Batch& batch) {
    for (;;) {
        const std::size_t index = batch.next.fetch_add(1, std::memory_order_relaxed);
        if (index >= batch.count)
            return;
        (*batch.part)(index);
    }
}

void WorkerPool::Run(std::size_t count, const std::function<void(std::size_t)>& part) {
    Batch batch;
    batch.part = &part;
    batch.count = count;
    const bool shared = count > 1 && !m_threads.empty();
    if (shared) {
        bool sleepers = false;
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(&batch);
            m_queuedCount.fetch_add(1, std::memory_order_release);
            sleepers = m_sleeping > 0;
        }
        if (sleepers)
            m_queued.notify_all();
    }
    TakeParts(batch);
    if (!shared)
        return;
    {
        // Hold takes the same mutex, so once the batch is unlinked no worker can join it and
        // holders can only fall. A worker may have unlinked it already.
        std::lock_guard lock(m_mutex);
        const auto queued = std::find(m_batches.begin(), m_batches.end(), &batch);
        if (queued != m_batches.end()) {
            m_batches.erase(queued);
            m_queuedCount.fetch_sub(1, std::memory_order_relaxed);
        }
    }
    // Every part is handed out; the workers still on theirs end soon.
    while (batch.holders.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

WorkerPool::Batch* WorkerPool::Hold() {
    std::lock_guard lock(m_mutex);
    if (m_batches.empty())
        return nullptr;
    Batch* batch = m_batches.front();
    // Counted before the mutex is released; otherwise Run could unlink the batch, see no holders
    // and return while this worker still has the pointer.
    batch->holders.fetch_add(1, std::memory_order_relaxed);
    return batch;
}

void WorkerPool::Work() {
    for (;;) {
        if (Batch* batch = Hold()) {
            TakeParts(*batch);
            {
                // Nothing of it is left to hand out.
                std::lock_guard lock(m_mutex);
                if (!m_batches.empty() && m_batches.front() == batch) {
                    m_batches.pop_front();
                    m_queuedCount.fetch_sub(1, std::memory_order_relaxed);
                }
            }
            // The last touch of the batch, as Run may return once this reaches zero. The release
            // pairs with Run's acquire load, so the caller sees what the parts wrote.
            batch->holders.fetch_sub(1, std::memory_order_release);
            continue;
        }
        const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
        while (m_queuedCount.load(std::memory_order_acquire) == 0 &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        std::unique_lock lock(m_mutex);
        if (m_stop)
            return;
        if (!m_batches.empty())
            continue;
        ++m_sleeping;
        m_queued.wait(lock, [&] { return m_stop || !m_batches.empty(); });
        --m_sleeping;
        if (m_stop)
            return;
    }
}
