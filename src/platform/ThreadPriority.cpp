/*
 * Raises the calling thread's nice level, capped at 19.
 */
#include "platform/ThreadPriority.h"

#include <algorithm>
#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

void LowerThisThreadPriority(int steps) {
    constexpr int kLowest = 19;
    const auto thread = static_cast<id_t>(gettid());
    // -1 is also a valid level, so only a cleared errno reveals failure.
    errno = 0;
    const int now = getpriority(PRIO_PROCESS, thread);
    if (now == -1 && errno != 0)
        return;
    (void)setpriority(PRIO_PROCESS, thread, std::min(now + steps, kLowest));
}
