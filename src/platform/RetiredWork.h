#pragma once
#include <chrono>
#include <cstddef>
#include <memory>

// Work whose owner has let it go while it may still be inside a read that
// does not return (a file or folder on a stalled network mount). A window
// that stops or closes hands its run here instead of waiting for its
// threads: the run is destroyed (its threads joined) on a thread of its own,
// and whatever those threads use lives until then.
//
// A thread that outlives its owner by design (a pass runner's reader, a list
// lookup) holds a Token while it runs, so that it counts as well.
//
// At the program's end, work still left here may be stuck in a read for
// good: the program then ends without running its static destructors, which
// such work could still touch (see WaitEnded).
class RetiredWork {
public:
    // Counts as retired work from its making to its end; movable.
    class Token {
    public:
        Token();
        ~Token();
        Token(Token&& other) noexcept : m_counted(other.m_counted) { other.m_counted = false; }
        Token& operator=(Token&&) = delete;
        Token(const Token&) = delete;
        Token& operator=(const Token&) = delete;

    private:
        bool m_counted = true;
    };

    // Destroys `owned` off the caller's thread; returns at once. Where no
    // thread can be started it is destroyed here.
    template <typename T> static void Retire(std::unique_ptr<T> owned) {
        RetireShared(std::shared_ptr<void>(std::move(owned)));
    }
    static void RetireShared(std::shared_ptr<void> owned);

    // Waits until no retired work is left, at most `time`: true when none is.
    static bool WaitEnded(std::chrono::milliseconds time);
    // Retired work not ended yet.
    static std::size_t Left();
};
