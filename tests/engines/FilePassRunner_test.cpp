// The concurrent file passes: one shared read, each pass on its own thread,
// the same values as the engines, progress reported at the design's points,
// and failures and cancels that end every pass instead of hanging.
#include "engines/FilePassRunner.h"
#include "engines/cls_CRC32.h"
#include "engines/mod_Hash.h"
#include "support/CrcText.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
constexpr FilePass kAllPasses[] = {FilePass::MD, FilePass::SHA, FilePass::CRC};

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Planned(const FilePassPlan& plan, FilePass pass) {
    return pass == FilePass::MD ? plan.md : pass == FilePass::SHA ? plan.sha : plan.crc;
}

// Counts the runner's notifications and lets the test wait for its passes.
class Watch {
public:
    std::function<void()> Notify() {
        return [this] {
            {
                std::lock_guard lock(m_mutex);
                ++m_count;
            }
            m_changed.notify_all();
        };
    }
    void WaitForEnd(const FilePassRunner& runner, const FilePassPlan& plan) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] {
            for (FilePass pass : kAllPasses)
                if (Planned(plan, pass) && !runner.Ended(pass))
                    return false;
            return true;
        });
    }
    int Count() {
        std::lock_guard lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_count = 0;
};

FilePassPlan Plan(const std::string& path, bool md, std::int32_t mdIndex, bool sha,
                  std::int32_t shaIndex, bool crc) {
    FilePassPlan plan;
    plan.path = path;
    plan.md = md;
    plan.mdIndex = mdIndex;
    plan.sha = sha;
    plan.shaIndex = shaIndex;
    plan.crc = crc;
    return plan;
}

TEST(FilePassRunner, EveryPlanGivesTheEnginesValuesForEverySize) {
    TempDir dir;
    const std::uint64_t piece = FilePassRunner::kPieceBytes;
    const std::uint64_t ring = piece * FilePassRunner::kSlots;
    const std::uint64_t sizes[] = {0,     1,         32'767,   piece - 1,
                                   piece, piece + 1, ring + 5, 16 * kMiB + 3};
    for (std::uint64_t size : sizes) {
        const std::string path = dir.WritePattern("f" + std::to_string(size), size);
        const std::string bytes = Content(path);
        for (const FilePassPlan& plan :
             {Plan(path, true, 0, true, 0, true), Plan(path, true, 2, true, 3, false),
              Plan(path, false, 0, false, 0, true), Plan(path, true, 1, true, 1, true)}) {
            SCOPED_TRACE(testing::Message()
                         << size << " bytes, MD " << plan.md << "/" << plan.mdIndex << ", SHA "
                         << plan.sha << "/" << plan.shaIndex << ", CRC " << plan.crc);
            Watch watch;
            FilePassRunner runner(watch.Notify());
            ASSERT_TRUE(runner.Start(plan));
            watch.WaitForEnd(runner, plan);
            EXPECT_EQ(runner.Length(), size);
            const std::string expected[] = {
                HashBytes(true, plan.mdIndex, bytes.data(), bytes.size()),
                HashBytes(false, plan.shaIndex, bytes.data(), bytes.size()), CrcText(bytes)};
            for (FilePass pass : kAllPasses) {
                if (!Planned(plan, pass))
                    continue;
                EXPECT_EQ(runner.Result(pass), expected[static_cast<int>(pass)]);
                EXPECT_EQ(runner.Done(pass), size);
            }
        }
    }
}

TEST(FilePassRunner, NotifiesAtEachProgressPointAndAtEachEnd) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", 48 * kMiB);
    const FilePassPlan plan = Plan(path, true, 0, true, 0, true);
    Watch watch;
    {
        FilePassRunner runner(watch.Notify());
        ASSERT_TRUE(runner.Start(plan));
        watch.WaitForEnd(runner, plan);
    }
    // Three 16 MiB points for each digest, one 32 MiB chunk for the CRC,
    // three ends: a missed one would leave the display waiting.
    EXPECT_EQ(watch.Count(), 3 + 3 + 1 + 3);
}

TEST(FilePassRunner, WhatCannotBeOpenedGivesNoneForEveryPassWithoutBlocking) {
    TempDir dir;
    const std::string fifo = dir.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {dir.File("missing"), dir.Path(), fifo, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const FilePassPlan plan = Plan(path, true, 0, true, 0, true);
        Watch watch;
        FilePassRunner runner(watch.Notify());
        ASSERT_TRUE(runner.Start(plan));
        watch.WaitForEnd(runner, plan);
        for (FilePass pass : kAllPasses)
            EXPECT_EQ(runner.Result(pass), "None");
    }
}

TEST(FilePassRunner, AFileThatShrinksWhileReadGivesNoneForEveryPassStillReading) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", 64 * kMiB);
    // The first pass to reach a progress point waits there until the file
    // has shrunk. The reader cannot be more than the ring ahead of it, so
    // most of the file is still unread.
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    bool shrunk = false;
    Watch watch;
    auto countEnds = watch.Notify();
    FilePassRunner runner([&] {
        std::unique_lock lock(mutex);
        if (!holding) {
            holding = true;
            changed.notify_all();
            changed.wait(lock, [&] { return shrunk; });
        }
        lock.unlock();
        countEnds();
    });
    const FilePassPlan plan = Plan(path, true, 0, true, 0, true);
    ASSERT_TRUE(runner.Start(plan));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMiB)), 0);
        shrunk = true;
    }
    changed.notify_all();
    watch.WaitForEnd(runner, plan);
    for (FilePass pass : kAllPasses)
        EXPECT_EQ(runner.Result(pass), "None");
}

TEST(FilePassRunner, ACancelledPassLeavesTheReadAndTheOthersFinish) {
    TempDir dir;
    // MD2 takes seconds over this; the others must not wait for it.
    const std::string path = dir.WritePattern("f", 24 * kMiB);
    const std::string bytes = Content(path);
    const FilePassPlan plan = Plan(path, true, 2, true, 0, true);
    Watch watch;
    FilePassRunner runner(watch.Notify());
    ASSERT_TRUE(runner.Start(plan));
    runner.Cancel(FilePass::MD);
    watch.WaitForEnd(runner, plan);
    EXPECT_EQ(runner.Result(FilePass::MD), "None");
    EXPECT_EQ(runner.Result(FilePass::SHA), HashBytes(false, 0, bytes.data(), bytes.size()));
    EXPECT_EQ(runner.Result(FilePass::CRC), CrcText(bytes));
}

// The CRC-16 pass lags SHA-1 here: once the SHA-1 pass has had every slot
// of the ring, the reader waits for the CRC-16, which is then in the middle
// of a piece. Cancelled there, it still finishes its slice on that piece, so
// the reader must not read into it meanwhile, and the SHA-1 pass goes on to
// the end. The lagging pass is our own byte-wise CRC-16, whose reads of the
// piece ThreadSanitizer sees (the digests run in uninstrumented libraries).
TEST(FilePassRunner, ALaggingPassCancelledMidPieceKeepsItsPieceUntilItLeaves) {
    TempDir dir;
    const std::uint64_t ring = FilePassRunner::kPieceBytes * FilePassRunner::kSlots;
    const std::string path = dir.WritePattern("f", 3 * ring + 7);
    const std::string bytes = Content(path);
    FilePassPlan plan = Plan(path, false, 0, true, 0, true);
    plan.crcAlgorithm = 0;
    Watch watch;
    FilePassRunner runner(watch.Notify());
    ASSERT_TRUE(runner.Start(plan));
    while (runner.Done(FilePass::SHA) < ring && !runner.Ended(FilePass::SHA))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runner.Cancel(FilePass::CRC);
    watch.WaitForEnd(runner, plan);
    EXPECT_EQ(runner.Result(FilePass::CRC), "None");
    EXPECT_EQ(runner.Result(FilePass::SHA), HashBytes(false, 0, bytes.data(), bytes.size()));
    EXPECT_EQ(runner.Done(FilePass::SHA), bytes.size());
}

// Bytes this process has read through read() so far (/proc/self/io).
std::uint64_t BytesReadByThisProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Whether this process has `path` open.
bool OpenHere(const std::string& path) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error))
        if (std::filesystem::read_symlink(entry.path(), error) == path)
            return true;
    return false;
}

// A cancel ends the read, not just the passes: the reader issues no read
// after it, however much of the file is left, and then lets go of the file
// (the runner does not wait for that). MD2 keeps the reader waiting for the
// ring, as a slow pass does.
TEST(FilePassRunner, ACancelledRunIssuesNoFurtherReads) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", 64 * kMiB);
    const FilePassPlan plan = Plan(path, true, 2, false, 0, false);
    const std::uint64_t start = BytesReadByThisProcess();
    auto runner = std::make_unique<FilePassRunner>([] {});
    ASSERT_TRUE(runner->Start(plan));
    while (runner->Done(FilePass::MD) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(OpenHere(path));
    const std::uint64_t atCancel = BytesReadByThisProcess();
    runner->Cancel();
    runner.reset();
    while (OpenHere(path)) // the reader has ended once the file is closed
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t end = BytesReadByThisProcess();
    // Only a read already under way may finish.
    EXPECT_LE(end - atCancel, FilePassRunner::kPieceBytes);
    EXPECT_LT(end - start, 32 * kMiB);
}

} // namespace
