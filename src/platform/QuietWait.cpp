/*
 * Polls once per call and measures the quiet across calls, from the first one after a Reset.
 */
#include "platform/QuietWait.h"

#include <cerrno>
#include <poll.h>

QuietWait::Outcome QuietWait::Step(int fd, const Pause& pause) {
    const auto now = std::chrono::steady_clock::now();
    if (!m_since)
        m_since = now;
    if (now - *m_since >= m_limit)
        return Outcome::TooQuiet;
    struct pollfd ready {
        fd, POLLIN, 0
    };
    if (poll(&ready, 1, static_cast<int>(m_step.count())) < 0 && errno != EINTR)
        return Outcome::Failed;
    // Poll has already done the waiting, so zero only asks whether to go on.
    if (pause && !pause(std::chrono::milliseconds(0)))
        return Outcome::Stopped;
    return Outcome::Again;
}
