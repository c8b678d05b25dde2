#include "engines/WorkerPool.h"

#include <algorithm>
#include <atomic>

struct WorkerPool::Batch {
    const std::function<void(std::size_t)>* part = nullptr;
    std::size_t count = 0;
    std::atomic<std::size_t> next{0};
    // Workers that hold the batch; the caller's frame outlives them all.
    std::size_t holders = 0; // with the mutex held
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
    if (count > 1 && !m_threads.empty()) {
        {
            std::lock_guard lock(m_mutex);
            m_batches.push_back(&batch);
        }
        if (count > 2)
            m_queued.notify_all();
        else
            m_queued.notify_one();
    }
    TakeParts(batch);
    // Every part is handed out; wait for the workers still on theirs.
    std::unique_lock lock(m_mutex);
    const auto queued = std::find(m_batches.begin(), m_batches.end(), &batch);
    if (queued != m_batches.end())
        m_batches.erase(queued);
    m_left.wait(lock, [&] { return batch.holders == 0; });
}

void WorkerPool::Work() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_queued.wait(lock, [&] { return m_stop || !m_batches.empty(); });
        if (m_stop)
            return;
        Batch& batch = *m_batches.front();
        ++batch.holders;
        lock.unlock();
        TakeParts(batch);
        lock.lock();
        // Nothing of it is left to hand out.
        if (!m_batches.empty() && m_batches.front() == &batch)
            m_batches.pop_front();
        if (--batch.holders == 0)
            m_left.notify_all();
    }
}
