#include "platform/RetiredWork.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace {

struct Count {
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t left = 0;
};

// Never destroyed: threads still running when the program ends may count
// down after the static destructors have run.
Count& Counted() {
    static Count* const count = new Count;
    return *count;
}

} // namespace

RetiredWork::Token::Token() {
    Count& count = Counted();
    const std::lock_guard lock(count.mutex);
    ++count.left;
}

RetiredWork::Token::~Token() {
    if (!m_counted)
        return;
    Count& count = Counted();
    {
        const std::lock_guard lock(count.mutex);
        --count.left;
    }
    count.ended.notify_all();
}

void RetiredWork::RetireShared(std::shared_ptr<void> owned) {
    if (!owned)
        return;
    try {
        // Counted before the thread starts, so that a wait that begins now sees it.
        std::thread([owned = std::move(owned), token = Token()]() mutable {
            owned.reset();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to spare: the work was handed to the lambda, which goes
        // here, on the caller's thread.
    }
}

bool RetiredWork::WaitEnded(std::chrono::milliseconds time) {
    Count& count = Counted();
    std::unique_lock lock(count.mutex);
    return count.ended.wait_for(lock, time, [&] { return count.left == 0; });
}

std::size_t RetiredWork::Left() {
    Count& count = Counted();
    const std::lock_guard lock(count.mutex);
    return count.left;
}
