// Workers wake the window's thread however many wake at once: once the last
// wake is given, a signal follows that sees everything done before it.
#include "gui/toolkit/WorkerWakeUp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(WorkerWakeUpTest, TheLastWakeOfManyThreadsIsAlwaysAnswered) {
    constexpr int kThreads = 4;
    constexpr int kWakesEach = 20000;
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        WorkerWakeUp wake;
        std::atomic<int> done{0};
        int seen = 0;
        QObject::connect(&wake, &WorkerWakeUp::woken, [&] { seen = done.load(); });
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&] {
                for (int i = 0; i < kWakesEach; ++i) {
                    done.fetch_add(1);
                    wake.Wake();
                }
            });
        // The signals are taken while the threads wake, as a window does.
        QElapsedTimer clock;
        clock.start();
        while (seen < kThreads * kWakesEach && !clock.hasExpired(10000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        for (std::thread& thread : threads)
            thread.join();
        ASSERT_EQ(seen, kThreads * kWakesEach);
    }
}

} // namespace
