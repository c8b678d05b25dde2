#pragma once
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

// Another program holding a write lease on a file (Samba's oplocks, NFS
// delegations): an open elsewhere breaks the lease and is refused until the
// holder lets go, `holdAfterBreak` after it was asked. The holder is a child
// process; it gives up by itself after 30 s.
class LeaseHolder {
public:
    LeaseHolder(const std::string& path, std::chrono::milliseconds holdAfterBreak) {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        m_child = fork();
        if (m_child < 0)
            return;
        if (m_child == 0) {
            // SIGIO tells it of the break; it looks instead.
            signal(SIGIO, SIG_IGN);
            const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
            const bool leased = fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
            const char answer = leased ? 'y' : 'n';
            if (write(ready[1], &answer, 1) != 1 || !leased)
                _exit(3);
            for (int i = 0; i < 3000 && fcntl(fd, F_GETLEASE) == F_WRLCK; ++i)
                usleep(10'000);
            const bool asked = fcntl(fd, F_GETLEASE) != F_WRLCK;
            usleep(static_cast<useconds_t>(holdAfterBreak.count()) * 1000);
            fcntl(fd, F_SETLEASE, F_UNLCK);
            close(fd);
            _exit(asked ? 0 : 2);
        }
        close(ready[1]);
        char answer = 'n';
        m_held = read(ready[0], &answer, 1) == 1 && answer == 'y';
        close(ready[0]);
    }
    ~LeaseHolder() { Asked(); }
    LeaseHolder(const LeaseHolder&) = delete;
    LeaseHolder& operator=(const LeaseHolder&) = delete;

    // False where no lease can be taken (some file systems, some kernels).
    bool Held() const { return m_held; }
    // Waits for the holder to end; whether it was asked to let go.
    bool Asked() {
        if (m_child <= 0)
            return false;
        int status = 0;
        const bool ended = waitpid(m_child, &status, 0) == m_child;
        m_child = 0;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_child = -1;
    bool m_held = false;
};
