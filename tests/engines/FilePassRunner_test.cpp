// The concurrent file passes: one shared read, each pass on its own thread,
// the same values as the engines, progress reported at the design's points,
// and failures and cancels that end every pass instead of hanging.
#include "engines/FilePassRunner.h"
#include "engines/HexText.h"
#include "engines/mod_Hash.h"
#include "support/CrcText.h"
#include "support/TempDir.h"
#include "support/cls_CRC32.h"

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
constexpr HashRow kAllPasses[] = {HashRow::MD, HashRow::SHA, HashRow::CRC};

std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool Planned(const FilePassPlan& plan, HashRow pass) {
    return plan[pass] != nullptr;
}

std::string Hash(HashRow row, std::int32_t index, const std::string& bytes) {
    return HashBytes(SelectDigest(row, index), bytes.data(), bytes.size());
}

// A row of the runner's own making: the designed engine's byte-wise CRC-16.
// Any algorithm row can be planned, also one outside the program's table.
class Crc16Context : public DigestContext {
public:
    Crc16Context() { m_crc.SetAlgorithm(0); }
    void Update(const unsigned char* data, std::size_t length) override {
        m_crc.AddBytes({data, length});
    }
    void Final(unsigned char* out) override {
        StoreCrc(static_cast<std::uint32_t>(m_crc.GetValue()), out);
    }
    std::unique_ptr<DigestContext> Clone() const override {
        return std::make_unique<Crc16Context>(*this);
    }

private:
    cls_CRC32 m_crc;
};

const DigestAlgorithm kCrc16{
    HashRow::CRC, 1,
    "CRC16",      4,
    "00000000",   [] { return std::unique_ptr<DigestContext>(new Crc16Context); }};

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
            for (HashRow pass : kAllPasses)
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

// A plan of the MD and SHA algorithms at these indices (-1: not planned) and
// of the CRC-32 when asked.
FilePassPlan Plan(const std::string& path, std::int32_t md, std::int32_t sha, bool crc) {
    FilePassPlan plan;
    plan.path = path;
    if (md >= 0)
        plan[HashRow::MD] = &SelectDigest(HashRow::MD, md);
    if (sha >= 0)
        plan[HashRow::SHA] = &SelectDigest(HashRow::SHA, sha);
    if (crc)
        plan[HashRow::CRC] = &SelectDigest(HashRow::CRC, 0);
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
        for (const FilePassPlan& plan : {Plan(path, 0, 0, true), Plan(path, 2, 3, false),
                                         Plan(path, -1, -1, true), Plan(path, 1, 1, true)}) {
            SCOPED_TRACE(testing::Message()
                         << size << " bytes, MD "
                         << (plan[HashRow::MD] ? plan[HashRow::MD]->name : "-") << ", SHA "
                         << (plan[HashRow::SHA] ? plan[HashRow::SHA]->name : "-") << ", CRC "
                         << (plan[HashRow::CRC] != nullptr));
            Watch watch;
            FilePassRunner runner(watch.Notify());
            ASSERT_TRUE(runner.Start(plan));
            watch.WaitForEnd(runner, plan);
            EXPECT_EQ(runner.Length(), size);
            for (HashRow pass : kAllPasses) {
                if (!Planned(plan, pass))
                    continue;
                // The CRC against the designed engine's own result.
                EXPECT_EQ(runner.Result(pass),
                          pass == HashRow::CRC
                              ? CrcText(bytes)
                              : HashBytes(*plan[pass], bytes.data(), bytes.size()));
                EXPECT_EQ(runner.Done(pass), size);
            }
        }
    }
}

TEST(FilePassRunner, NotifiesAtEachProgressPointAndAtEachEnd) {
    TempDir dir;
    const std::string path = dir.WritePattern("f", 48 * kMiB);
    const FilePassPlan plan = Plan(path, 0, 0, true);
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
        const FilePassPlan plan = Plan(path, 0, 0, true);
        Watch watch;
        FilePassRunner runner(watch.Notify());
        ASSERT_TRUE(runner.Start(plan));
        watch.WaitForEnd(runner, plan);
        for (HashRow pass : kAllPasses)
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
    const FilePassPlan plan = Plan(path, 0, 0, true);
    ASSERT_TRUE(runner.Start(plan));
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return holding; });
        EXPECT_EQ(::truncate(path.c_str(), static_cast<off_t>(kMiB)), 0);
        shrunk = true;
    }
    changed.notify_all();
    watch.WaitForEnd(runner, plan);
    for (HashRow pass : kAllPasses)
        EXPECT_EQ(runner.Result(pass), "None");
}

TEST(FilePassRunner, ACancelledPassLeavesTheReadAndTheOthersFinish) {
    TempDir dir;
    // MD2 takes seconds over this; the others must not wait for it.
    const std::string path = dir.WritePattern("f", 24 * kMiB);
    const std::string bytes = Content(path);
    const FilePassPlan plan = Plan(path, 2, 0, true);
    Watch watch;
    FilePassRunner runner(watch.Notify());
    ASSERT_TRUE(runner.Start(plan));
    runner.Cancel(HashRow::MD);
    watch.WaitForEnd(runner, plan);
    EXPECT_EQ(runner.Result(HashRow::MD), "None");
    EXPECT_EQ(runner.Result(HashRow::SHA), Hash(HashRow::SHA, 0, bytes));
    EXPECT_EQ(runner.Result(HashRow::CRC), CrcText(bytes));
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
    FilePassPlan plan = Plan(path, -1, 0, false);
    plan[HashRow::CRC] = &kCrc16;
    Watch watch;
    FilePassRunner runner(watch.Notify());
    ASSERT_TRUE(runner.Start(plan));
    while (runner.Done(HashRow::SHA) < ring && !runner.Ended(HashRow::SHA))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    runner.Cancel(HashRow::CRC);
    watch.WaitForEnd(runner, plan);
    EXPECT_EQ(runner.Result(HashRow::CRC), "None");
    EXPECT_EQ(runner.Result(HashRow::SHA), Hash(HashRow::SHA, 0, bytes));
    EXPECT_EQ(runner.Done(HashRow::SHA), bytes.size());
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
    const FilePassPlan plan = Plan(path, 2, -1, false);
    const std::uint64_t start = BytesReadByThisProcess();
    // Each look at /proc/self/io is itself a read of a hundred bytes or so,
    // counted after the figure it gives, and longer as its figures grow: the
    // look at the cancel is counted in what follows it. A page is room
    // enough for it and far less than a piece.
    constexpr std::uint64_t kLooks = 4096;
    auto runner = std::make_unique<FilePassRunner>([] {});
    ASSERT_TRUE(runner->Start(plan));
    while (runner->Done(HashRow::MD) == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(OpenHere(path));
    const std::uint64_t atCancel = BytesReadByThisProcess();
    runner->Cancel();
    runner.reset();
    while (OpenHere(path)) // the reader has ended once the file is closed
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::uint64_t end = BytesReadByThisProcess();
    // Only a read already under way may finish.
    EXPECT_LE(end - atCancel, FilePassRunner::kPieceBytes + kLooks);
    EXPECT_LT(end - start, 32 * kMiB);
}

} // namespace
