// A file another program holds a write lease on (Samba's oplocks, NFS
// delegations): an open breaks the lease and is refused until the holder has
// let go, which it does within a moment. The pass waits for that, then
// reads the file.
#include "engines/mod_Hash.h"
#include "support/FileRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

TEST(LeasedFile, IsReadOnceTheHolderLetsGo) {
    TempDir dir;
    const std::string bytes = "a file under a write lease";
    const std::string path = dir.Write("leased", bytes);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // The holder: takes the lease, waits until a break is asked for, lets
        // go 300 ms later. SIGIO tells it of the break; it looks instead.
        signal(SIGIO, SIG_IGN);
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        const bool leased = fd >= 0 && fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
        const char answer = leased ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1 || !leased)
            _exit(3);
        for (int i = 0; i < 3000 && fcntl(fd, F_GETLEASE) == F_WRLCK; ++i)
            usleep(10'000);
        const bool asked = fcntl(fd, F_GETLEASE) != F_WRLCK;
        usleep(300'000);
        fcntl(fd, F_SETLEASE, F_UNLCK);
        close(fd);
        _exit(asked ? 0 : 2);
    }
    close(ready[1]);
    char answer = 'n';
    const bool answered = read(ready[0], &answer, 1) == 1;
    close(ready[0]);
    if (!answered || answer != 'y') {
        waitpid(holder, nullptr, 0);
        GTEST_SKIP() << "no write lease can be taken on " << dir.Path();
    }
    EXPECT_EQ(RunFile(path)[HashRow::MD],
              HashBytes(SelectDigest(HashRow::MD, 0), bytes.data(), bytes.size()));
    int status = 0;
    ASSERT_EQ(waitpid(holder, &status, 0), holder);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the holder was never asked to let go";
}
