#include "platform/ThreadPriority.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

int PriorityOf(pid_t thread) {
    errno = 0;
    const int level = getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
    EXPECT_EQ(errno, 0);
    return level;
}

} // namespace

// The thread that lowers itself stands lower, and so do the threads it starts
// afterwards; the thread that started it (the windows') keeps its level.
TEST(ThreadPriority, OnlyTheCallingThreadAndThoseItStartsStandLower) {
    const pid_t self = gettid();
    const int before = PriorityOf(self);
    if (before > 19 - 5)
        GTEST_SKIP() << "the tests already run at nice " << before;
    int lowered = 0;
    int started = 0;
    std::thread([&] {
        LowerThisThreadPriority(5);
        lowered = PriorityOf(gettid());
        std::thread([&] { started = PriorityOf(gettid()); }).join();
    }).join();
    EXPECT_EQ(lowered, before + 5);
    EXPECT_EQ(started, before + 5);
    EXPECT_EQ(PriorityOf(self), before);
}
