// Files the passes must refuse or cannot read: every pass of the run answers
// "None" and ends without a fill, and nothing blocks.
#include "platform/mod_Main.h"
#include "support/FileRun.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each check returns an empty text when it holds, else what went wrong.
using Check = std::function<std::string(const std::string& path)>;

std::string AllPassesGiveNone(const std::string& path) {
    const FileRunResult run = RunFile(path);
    const char* const names[] = {"MD pass", "SHA pass", "CRC pass"};
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC}) {
        const std::string what = names[static_cast<std::size_t>(row)];
        if (run[row] != "None")
            return what + " gave " + run[row];
        const std::vector<std::string> pass = run.PassOf(row);
        if (pass.empty() || pass.back() != "end none")
            return what + " did not end without a value";
    }
    if (run.failure.kind != FileReadFailure::Kind::Unreadable)
        return "the run does not say the file was unreadable";
    return {};
}

TEST(FileAccess, FifoIsRefusedWithoutBlocking) {
    TempDir dir;
    std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // No writer ever opens it: a blocking open or read would hang here.
    EXPECT_EQ(AllPassesGiveNone(fifo), "");
}

TEST(FileAccess, MissingFolderAndDevice) {
    TempDir dir;
    for (const std::string& path : {dir.File("missing"), dir.Path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(AllPassesGiveNone(path), "");
    }
}

// Runs the checks in a child process that has given up root, since root may
// read any file whatever its mode.
std::string RunWithoutPrivileges(const std::function<std::string()>& checks) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child < 0)
        return "fork failed";
    if (child == 0) {
        close(pipeFds[0]);
        std::string error;
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            error = "cannot drop root";
        if (error.empty())
            error = checks();
        ssize_t written = write(pipeFds[1], error.data(), error.size());
        _exit(written == static_cast<ssize_t>(error.size()) ? 0 : 1);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed: " + report;
    return report;
}

TEST(FileAccess, UnreadableFileHasFactsButNoDigests) {
    TempDir dir;
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0); // reachable for the unprivileged child
    std::string path = dir.Write("secret", "abc");
    ASSERT_EQ(chmod(path.c_str(), 0), 0);
    std::string created = GetCreateTime(path);
    std::string modified = GetModifyTime(path);

    std::string report = RunWithoutPrivileges([&] {
        if (access(path.c_str(), R_OK) == 0)
            return std::string("the file is readable after all");
        // Facts come from the file's metadata, which needs no read permission.
        if (!FileExists(path) || GetFileLength(path) != 3)
            return std::string("size unavailable");
        if (GetModifyTime(path) != modified || GetCreateTime(path) != created)
            return std::string("times differ");
        return AllPassesGiveNone(path);
    });
    EXPECT_EQ(report, "");
    EXPECT_NE(modified, "None");
}

} // namespace
