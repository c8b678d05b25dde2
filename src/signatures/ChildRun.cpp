/*
 * Forks a child that runs the work and writes its result into a pipe, while the parent collects
 * the bytes until end of file or the deadline. Only then does the parent reap the child and settle
 * the status. Parent and child share nothing but the pipe, so whatever the work changes in memory
 * is lost to the caller.
 */
#include "signatures/ChildRun.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One write may take only part of the bytes, so it goes on from where the last one stopped. An
// error ends it silently.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0)
            return;
        done += static_cast<std::size_t>(wrote);
    }
}

void Reap(pid_t child) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

} // namespace

ChildAnswer RunInChild(const std::function<std::string()>& work,
                       std::chrono::milliseconds timeout) {
    ChildAnswer answer;
    int pipes[2];
    // Close-on-exec keeps a program started by the work from holding the write end open, which
    // would delay the end of file.
    if (::pipe2(pipes, O_CLOEXEC) != 0)
        return answer;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipes[0]);
        ::close(pipes[1]);
        return answer;
    }
    if (child == 0) {
        ::setpgid(0, 0);
        ::close(pipes[0]);
        // A reader that went away must not kill the child with SIGPIPE
        // before it can end on its own.
        ::signal(SIGPIPE, SIG_IGN);
        WriteAll(pipes[1], work());
        ::_exit(0);
    }
    // Both sides set the group, so that it is set before either goes on.
    ::setpgid(child, child);
    ::close(pipes[1]);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    bool ended = false;
    char buffer[65536];
    // The pipe is drained before waitpid, because a child with an answer larger than the pipe
    // holds blocks until someone reads.
    while (!ended) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Leaving here also keeps a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0)
            break;
        pollfd wait{pipes[0], POLLIN, 0};
        const int ready = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            continue;
        const ssize_t got = ::read(pipes[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            ended = true;
        else
            answer.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipes[0]);
    // The second kill reaches the child even if its group was never set. A partial answer is
    // dropped.
    if (!ended) {
        ::kill(-child, SIGKILL);
        ::kill(child, SIGKILL);
        Reap(child);
        answer.bytes.clear();
        answer.status = ChildAnswer::Status::TimedOut;
        return answer;
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // What the work left running in its group goes with it.
    ::kill(-child, SIGKILL);
    // An empty answer counts as Died, so the work must return at least one byte.
    answer.status = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !answer.bytes.empty()
                        ? ChildAnswer::Status::Answered
                        : ChildAnswer::Status::Died;
    return answer;
}
