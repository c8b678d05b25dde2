#pragma once
#include <chrono>
#include <functional>
#include <optional>

// Waits for a descriptor opened without blocking (a pseudo file whose reads
// would wait for data) to have something to read: in short steps, asking
// between them whether to go on, and giving up once it has been quiet for
// too long. A read that waits forever can then neither hold a stop nor a
// program's end.
class QuietWait {
public:
    // Sleeps up to the given time; false when the wait should end at once.
    using Pause = std::function<bool(std::chrono::milliseconds)>;
    enum class Outcome { Again, TooQuiet, Stopped, Failed };

    QuietWait(std::chrono::milliseconds limit, std::chrono::milliseconds step)
        : m_limit(limit), m_step(step) {}

    // One step; Again when the read should be tried again (data may have
    // come). Failed leaves errno set.
    Outcome Step(int fd, const Pause& pause);
    // Data came: the quiet starts anew at the next wait.
    void Reset() { m_since.reset(); }

private:
    std::chrono::milliseconds m_limit;
    std::chrono::milliseconds m_step;
    std::optional<std::chrono::steady_clock::time_point> m_since;
};
