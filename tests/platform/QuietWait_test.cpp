#include "platform/QuietWait.h"

#include <gtest/gtest.h>

#include <chrono>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A pipe stands for a pseudo file whose reads would wait for data.
struct Pipe {
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;
    int fds[2] = {-1, -1};
};

// Steps until the wait ends one way or the other; how it ended and after
// how long.
QuietWait::Outcome WaitOut(QuietWait& wait, int fd, const QuietWait::Pause& pause,
                           std::chrono::milliseconds& took) {
    const auto start = std::chrono::steady_clock::now();
    QuietWait::Outcome outcome = QuietWait::Outcome::Again;
    for (int i = 0; i < 1000 && outcome == QuietWait::Outcome::Again; ++i)
        outcome = wait.Step(fd, pause);
    took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start);
    return outcome;
}

} // namespace

// A source with nothing to give holds the wait neither past a stop nor past
// the quiet limit; one with data is tried again at once.
TEST(QuietWait, NothingToReadEndsAtAStopOrTheLimit) {
    Pipe source;
    std::chrono::milliseconds took{};
    {
        SCOPED_TRACE("stopped");
        QuietWait wait(10s, 20ms);
        int asked = 0;
        const auto stopOnThird = [&](std::chrono::milliseconds) { return ++asked < 3; };
        EXPECT_EQ(WaitOut(wait, source.fds[0], stopOnThird, took), QuietWait::Outcome::Stopped);
        EXPECT_LT(took, 2s);
    }
    {
        SCOPED_TRACE("quiet too long");
        QuietWait wait(200ms, 20ms);
        EXPECT_EQ(WaitOut(wait, source.fds[0], {}, took), QuietWait::Outcome::TooQuiet);
        EXPECT_GE(took, 200ms);
    }
    {
        SCOPED_TRACE("data came");
        QuietWait wait(10s, 5s);
        ASSERT_EQ(write(source.fds[1], "x", 1), 1);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(wait.Step(source.fds[0], {}), QuietWait::Outcome::Again);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    }
}
