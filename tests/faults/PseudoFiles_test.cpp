// Files whose size the kernel does not know: a /proc file says 0, a sysfs
// attribute a page, whatever they hold. Each pass reads them to their end and
// gives the digest of the bytes an ordinary read gives, as md5sum does.
#include "engines/mod_Hash.h"
#include "platform/FileReader.h"
#include "support/CrcText.h"
#include "support/FileRun.h"
#include "support/SysfsAttribute.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void ExpectEveryPassGivesTheBytesRead(const std::string& path) {
    const std::string bytes = Content(path);
    ASSERT_FALSE(bytes.empty());
    const FileRunResult run = RunFile(path);
    const std::string expected[] = {
        HashBytes(SelectDigest(HashRow::MD, 0), bytes.data(), bytes.size()),
        HashBytes(SelectDigest(HashRow::SHA, 0), bytes.data(), bytes.size()), CrcText(bytes)};
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC}) {
        SCOPED_TRACE(path + ", row " + std::to_string(static_cast<int>(row)));
        EXPECT_EQ(run[row], expected[static_cast<std::size_t>(row)]);
        EXPECT_EQ(run.PassOf(row).back(), "end");
    }
    EXPECT_EQ(run.lengthRead, bytes.size());
}

} // namespace

TEST(PseudoFiles, AProcFileGivesTheDigestsOfItsBytes) {
    ExpectEveryPassGivesTheBytesRead("/proc/version");
}

TEST(PseudoFiles, ASysfsAttributeGivesTheDigestsOfItsBytes) {
    const std::optional<std::string> attribute = StableSysfsAttribute();
    if (!attribute)
        GTEST_SKIP() << "no readable sysfs attribute on this machine";
    ExpectEveryPassGivesTheBytesRead(*attribute);
}

namespace {

// Opens and reads the file in a child process, which is ended should it
// still be waiting after a few seconds; whether it refused the file without
// reading from it.
bool RefusedUnread(const std::string& path) {
    const pid_t child = fork();
    if (child == 0) {
        FileReader reader;
        if (!reader.Open(path))
            _exit(reader.Failure() == FileReadFailure{FileReadFailure::Kind::Unreadable, 0} ? 0
                                                                                            : 1);
        char piece[4096];
        std::size_t got = 0;
        while (reader.Read(piece, sizeof piece, got) && got > 0) {
        }
        _exit(2);
    }
    int status = 0;
    for (int i = 0; i < 50 && waitpid(child, &status, WNOHANG) == 0; ++i)
        usleep(100'000);
    if (waitpid(child, &status, WNOHANG) == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        ADD_FAILURE() << path << ": the read still waited after 5 s";
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// A pseudo file that is a stream gives without end or waits for more
// (trace_pipe): it is refused as no file, without a read that would wait.
TEST(PseudoFiles, AStreamIsRefusedWithoutWaiting) {
    std::string stream;
    for (const char* path :
         {"/sys/kernel/tracing/trace_pipe", "/sys/kernel/debug/tracing/trace_pipe"})
        if (access(path, R_OK) == 0) {
            stream = path;
            break;
        }
    if (stream.empty())
        GTEST_SKIP() << "no tracing file system mounted here";
    EXPECT_TRUE(RefusedUnread(stream));
}

// Each read of /proc/kmsg takes the kernel's messages away from the system
// log: it is refused before anything is read. (Only its open is tried.)
TEST(PseudoFiles, TheKernelLogIsRefused) {
    if (access("/proc/kmsg", F_OK) != 0)
        GTEST_SKIP() << "no /proc/kmsg here";
    FileReader reader;
    EXPECT_FALSE(reader.Open("/proc/kmsg"));
    EXPECT_EQ(reader.Failure().kind, FileReadFailure::Kind::Unreadable);
}
