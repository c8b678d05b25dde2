// Files the passes must refuse or cannot read: every engine answers "None"
// with an empty bar, and nothing blocks.
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"
#include "platform/mod_Main.h"
#include "support/RecordingProgress.h"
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

std::string ExpectNone(const std::string& what, const std::string& result,
                       const RecordingProgress& progress) {
    if (result != "None")
        return what + " gave " + result;
    if (progress.calls.empty() || progress.calls.back() != "clear" || progress.filledTo != 0)
        return what + " did not leave the bar empty";
    return {};
}

std::string AllPassesGiveNone(const std::string& path) {
    for (bool bMD : {true, false}) {
        RecordingProgress progress;
        FileHashOptions options{progress, true};
        std::string error =
            ExpectNone(bMD ? "MD pass" : "SHA pass", GetHash_File(path, bMD, 0, options), progress);
        if (!error.empty())
            return error;
    }
    cls_CRC32 crc;
    RecordingProgress progress;
    return ExpectNone("CRC pass", crc.GetCRC32Hash_File(path, progress, true), progress);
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
