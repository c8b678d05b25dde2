// The file work without a window: every call returns at once, the owner's
// thread shows what the workers did when woken, a file that arrives while
// one runs waits (the latest wins), and a cancel stops everything with the
// view left as it was.
#include "engines/mod_Hash.h"
#include "support/RecordingProgress.h"
#include "support/TempDir.h"
#include "workflow/FileWork.h"
#include "workflow/IFileView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace {

class RecordingView : public IFileView {
public:
    void ShowFilePage() override { calls.push_back("file page"); }
    void RepaintWindow() override { calls.push_back("repaint window"); }
    std::string MDRowCaption() const override { return "MD5"; }
    void ShowFileResults(const FileResults& results) override {
        calls.push_back("results " + results.path);
        shown = results;
    }
    void ShowDigest(bool bMD, const std::string& value) override {
        calls.push_back(std::string(bMD ? "md " : "sha ") + value);
    }
    void ShowAlgorithm(bool bMD, std::int32_t index) override {
        calls.push_back(std::string(bMD ? "md row " : "sha row ") + std::to_string(index));
    }
    std::vector<std::string> calls;
    FileResults shown;
};

// The owner's side of the wake: workers signal, the test thread advances.
class FileWorkTest : public ::testing::Test {
protected:
    void Wake() {
        {
            std::lock_guard lock(m_mutex);
            m_woken = true;
        }
        m_changed.notify_one();
    }
    // Lets the work run to its end, as an event loop would.
    void RunToEnd() {
        for (int i = 0; work.Busy() && i < 100'000; ++i) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
            m_woken = false;
            lock.unlock();
            work.Advance();
        }
        ASSERT_FALSE(work.Busy());
    }

    TempDir dir;
    AppState state;
    RecordingView view;
    RecordingProgress progress;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
    FileWork work{state, view, progress, [this] { Wake(); }};
};

TEST_F(FileWorkTest, CallsReturnAtOnceAndTheLatestWaitingFileFollows) {
    const std::string first = dir.WritePattern("first", 40 * 1024 * 1024);
    const std::string second = dir.Write("second", "abc");
    const std::string third = dir.Write("third", "xyz");
    EXPECT_FALSE(work.Submit(dir.File("missing")));
    ASSERT_TRUE(work.Submit(first));
    EXPECT_TRUE(state.bBusy);
    EXPECT_TRUE(work.Submit(second));
    EXPECT_TRUE(work.Submit(third));
    EXPECT_EQ(view.calls, std::vector<std::string>{"repaint window"});
    RunToEnd();
    EXPECT_EQ(view.calls, (std::vector<std::string>{"repaint window", "results " + first,
                                                    "repaint window", "results " + third}));
    EXPECT_EQ(view.shown.md, HashBytes(true, 0, "xyz", 3));
    EXPECT_EQ(work.ShownFile(), third);
    EXPECT_EQ(progress.calls.back(), "caption 完成");
}

TEST_F(FileWorkTest, CancelStopsTheRunAndDropsTheWaitingFile) {
    ASSERT_TRUE(work.Submit(dir.WriteSparse("huge", 4ULL << 30)));
    ASSERT_TRUE(work.Submit(dir.Write("next", "abc")));
    EXPECT_TRUE(work.Cancel());
    EXPECT_FALSE(state.bBusy);
    EXPECT_FALSE(work.Cancel());
    RunToEnd();
    EXPECT_EQ(view.calls, std::vector<std::string>{"repaint window"});
    EXPECT_EQ(progress.calls.back(), "caption 已取消");
    EXPECT_EQ(progress.filledTo, 0.0);
    EXPECT_TRUE(work.ShownFile().empty());
}

} // namespace
