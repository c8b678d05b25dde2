#pragma once
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Runs checks in a child process after `enter` has set it up (it returns an
// empty text, or why it could not); the checks return an empty text when they
// hold, else what went wrong. So does this function.
inline std::string RunInChild(const std::function<std::string()>& enter,
                              const std::function<std::string()>& checks) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "pipe failed";
    pid_t child = ::fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string error = enter();
        if (error.empty())
            error = checks();
        ssize_t written = ::write(pipeFds[1], error.data(), error.size());
        ::_exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "the child failed: " + report;
    return report;
}

// Runs checks in a child process that has given up root (as "nobody"), since
// root reads and writes any file whatever its mode.
inline std::string RunUnprivileged(const std::function<std::string()>& checks) {
    return RunInChild(
        [] {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                return std::string("cannot drop root");
            return std::string();
        },
        checks);
}

// The uid the checks above run as.
inline uid_t UnprivilegedUid() {
    return ::geteuid() == 0 ? 65534 : ::geteuid();
}
inline gid_t UnprivilegedGid() {
    return ::geteuid() == 0 ? 65534 : ::getegid();
}
