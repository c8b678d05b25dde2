// The file work without a window: every call returns at once, the owner's
// thread shows what the workers did when woken, a file that arrives while
// other work runs stops it and is read at once, and a cancel stops
// everything with the view left as it was. Checksum lists beside the file and pasted digests:
// which algorithm a row takes, and which verdict each row gets.
#include "engines/mod_Hash.h"
#include "faults/Unprivileged.h"
#include "platform/mod_Main.h"
#include "support/FileRun.h"
#include "support/ReadHold.h"
#include "support/RecordingEvents.h"
#include "support/SysfsAttribute.h"
#include "support/TempDir.h"
#include "workflow/FileHeadStart.h"
#include "workflow/FileWork.h"
#include "workflow/IFileView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

std::string Digest(HashRow row, std::int32_t index, const std::string& bytes) {
    return HashBytes(SelectDigest(row, index), bytes.data(), bytes.size());
}

std::size_t Count(const std::vector<std::string>& calls, const std::string& call) {
    return static_cast<std::size_t>(std::count(calls.begin(), calls.end(), call));
}

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

std::size_t CountStarting(const std::vector<std::string>& calls, const std::string& prefix) {
    return static_cast<std::size_t>(
        std::count_if(calls.begin(), calls.end(),
                      [&](const std::string& call) { return StartsWith(call, prefix); }));
}

class RecordingView : public IFileView {
public:
    void ShowFilePage() override { calls.push_back("file page"); }
    void RepaintWindow() override { calls.push_back("repaint window"); }
    void ShowFileResults(const FileResults& results) override {
        calls.push_back("results " + results.path);
        shown = results;
    }
    void ShowDigest(HashRow row, const std::string& value) override {
        calls.push_back(std::string(row == HashRow::MD ? "md " : "sha ") + value);
    }
    void ShowAlgorithm(HashRow row, std::int32_t index) override {
        calls.push_back(std::string(row == HashRow::MD ? "md row " : "sha row ") +
                        std::to_string(index));
    }
    // The window's own: the setting it keeps.
    void RestoreSetting(HashRow row, std::int32_t index) override {
        if (settings)
            (row == HashRow::MD ? settings->lngMDHashType : settings->lngSHAHashType) = index;
    }
    AppState* settings = nullptr;
    // Verdicts are kept apart from the other calls: the mark each row shows
    // now ("" for none), and how many times the rows were answered.
    void ShowVerdict(HashRow row, const std::optional<DigestVerdict>& verdict) override {
        std::string mark;
        if (verdict) {
            mark = std::string(verdict->match ? "same as " : "differs from ") +
                   (verdict->listName.empty() ? "clipboard" : verdict->listName) +
                   (verdict->disputed ? " disputed" : "");
            for (std::size_t i = 0; i < verdict->tried.size(); ++i)
                mark += (i == 0 ? " tried " : "|") + std::string(DigestKindName(verdict->tried[i]));
        }
        marks[static_cast<std::size_t>(row)] = mark;
        ++verdictCalls;
    }
    std::vector<std::string> calls;
    FileResults shown;
    std::array<std::string, 3> marks;
    int verdictCalls = 0;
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
    // Lets the work run to its end, as an event loop would; `between` runs
    // after each look at the workers.
    void RunToEnd(const std::function<void()>& between = {}) {
        for (int i = 0; work.Busy() && i < 100'000; ++i) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
            m_woken = false;
            lock.unlock();
            work.Advance();
            if (between)
                between();
        }
        ASSERT_FALSE(work.Busy());
    }
    // Lets the work run until `reached` holds, or a minute has passed.
    void AdvanceUntil(const std::function<bool()>& reached) {
        for (int i = 0; !reached() && i < 1200; ++i) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
            m_woken = false;
            lock.unlock();
            work.Advance();
        }
        ASSERT_TRUE(reached());
    }

    FileWorkTest() { view.settings = &state; }

    TempDir dir;
    AppState state;
    WindowState window;
    RecordingView view;
    RecordingEvents events;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_woken = false;
    FileWork work{state, window, view, events, [this] { Wake(); }};
};

TEST_F(FileWorkTest, CallsReturnAtOnceAndTheLatestFileIsTheOneRead) {
    const std::string first = dir.WritePattern("first", 40 * 1024 * 1024);
    const std::string second = dir.Write("second", "abc");
    const std::string third = dir.Write("third", "xyz");
    EXPECT_FALSE(work.Submit(dir.File("missing")));
    ASSERT_TRUE(work.Submit(first));
    EXPECT_TRUE(work.Busy());
    EXPECT_TRUE(work.Submit(second));
    EXPECT_TRUE(work.Submit(third));
    // The lists beside the file are looked for first, off this thread.
    EXPECT_TRUE(view.calls.empty());
    EXPECT_FALSE(work.Submit(dir.File("missing")));
    RunToEnd();
    // The files replaced while their lists were looked for had begun no run.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"repaint window", "results " + third}));
    EXPECT_EQ(view.shown.md, Digest(HashRow::MD, 0, "xyz"));
    EXPECT_EQ(work.ShownFile(), third);
    EXPECT_EQ(Count(events.calls, "run file"), 1u);
    EXPECT_EQ(Count(events.calls, "cancelled"), 0u);
    EXPECT_EQ(events.calls.back(), "done");
}

TEST_F(FileWorkTest, CancelStopsTheRunAndTheFileThatArrivedDuringIt) {
    ASSERT_TRUE(work.Submit(dir.WriteSparse("huge", 4ULL << 30)));
    ASSERT_TRUE(work.Submit(dir.Write("next", "abc")));
    EXPECT_TRUE(work.Cancel());
    EXPECT_FALSE(work.Busy());
    EXPECT_FALSE(work.Cancel());
    RunToEnd();
    EXPECT_TRUE(view.calls.size() <= 1u);
    EXPECT_EQ(events.calls.back(), "cancelled");
    EXPECT_EQ(std::count(events.calls.begin(), events.calls.end(), "end"), 0);
    EXPECT_TRUE(work.ShownFile().empty());
}

// A file given while other work reads a large one, whose read stalls at
// 8 MiB as on a hung disk, stops that work as Esc does and is read at once:
// its values are shown while the old read is still held, and nothing of the
// old work is shown, then or once the held read goes on. The events give the
// old run's cancel, then the new run whole. A row's menu choice stands.
TEST_F(FileWorkTest, AFileGivenDuringOtherWorkStopsItAndIsReadAtOnce) {
    constexpr std::uint64_t kMiB = 1 << 20;
    struct Case {
        const char* work;
        bool listed;        // a checksums.txt whose digest is no SHA-256 of the file
        bool chooseMd4;     // MD4 chosen from the menu once the file is shown
        int readsBefore;    // reads of the large file let past the hold first
        const char* oldRun; // how the held work's run began
        std::vector<std::string> viewAfter; // what the view is told after the new file
    };
    const Case cases[] = {
        {"a whole run", false, false, 0, "run file", {"repaint window", "results "}},
        {"a row computed again", false, true, 1, "run row", {"repaint window", "results "}},
        // The SHA row named the list's SHA256 for the large file only.
        {"the other candidates' read",
         true,
         false,
         1,
         "run row",
         {"sha row 0", "repaint window", "results "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.work);
        TempDir folder;
        const std::string large = folder.WritePattern("large.iso", 16 * kMiB);
        const std::string small = folder.Write("small.txt", "abc");
        if (c.listed)
            folder.Write("checksums.txt", std::string(64, 'a') + "  large.iso\n");
        state.lngMDHashType = 0;
        state.lngSHAHashType = 0;
        ReadHold hold(large, 8 * kMiB, c.readsBefore);
        ASSERT_TRUE(work.Submit(large));
        if (c.chooseMd4) {
            RunToEnd();
            state.lngMDHashType = 1;
            work.AlgorithmChosen(HashRow::MD);
        }
        AdvanceUntil([&] { return hold.Holding(); });
        ASSERT_TRUE(work.Busy());
        const auto held = std::find_if(events.calls.rbegin(), events.calls.rend(),
                                       [](const std::string& e) { return StartsWith(e, "run "); });
        ASSERT_NE(held, events.calls.rend());
        EXPECT_EQ(*held, c.oldRun);
        view.calls.clear();
        events.calls.clear();

        ASSERT_TRUE(work.Submit(small));
        RunToEnd();
        // Shown while the large file's read still stands where it stalled.
        EXPECT_TRUE(hold.Holding());
        EXPECT_EQ(work.ShownFile(), small);
        const std::int32_t md = c.chooseMd4 ? 1 : 0;
        EXPECT_EQ(view.shown.md, Digest(HashRow::MD, md, "abc"));
        EXPECT_EQ(view.shown.sha, Digest(HashRow::SHA, 0, "abc"));
        EXPECT_EQ(view.shown.crc, "352441C2");
        std::vector<std::string> viewAfter = c.viewAfter;
        viewAfter.back() += small;
        EXPECT_EQ(view.calls, viewAfter);
        EXPECT_EQ(events.calls, (std::vector<std::string>{
                                    "cancelled", "run file", md ? "began MD4" : "began MD5", "end",
                                    "began SHA1", "end", "began CRC32", "end", "done"}));
        EXPECT_EQ(state.lngMDHashType, md);

        // The stalled read goes on: whatever its job does now is not seen.
        const std::vector<std::string> viewBefore = view.calls;
        const std::vector<std::string> eventsBefore = events.calls;
        hold.Release();
        for (int i = 0; !hold.Passed() && i < 1000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        EXPECT_TRUE(hold.Passed());
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            work.Advance();
        }
        EXPECT_FALSE(work.Busy());
        EXPECT_EQ(view.calls, viewBefore);
        EXPECT_EQ(events.calls, eventsBefore);
        EXPECT_EQ(view.shown.path, small);
        work.FileViewCleared();
    }
}

// A file whose bytes are not its value shows "None" everywhere and a status
// that says why, never "完成": written to while it was read, or unreadable.
TEST_F(FileWorkTest, ARunWithoutValuesSaysWhyInsteadOfDone) {
    const std::string changing = dir.WriteSparse("changing", 512ULL << 20);
    ASSERT_TRUE(work.Submit(changing));
    bool written = false;
    // Once the first progress point is reported the file is open and being read.
    RunToEnd([&] {
        if (written || CountStarting(events.calls, "box ") == 0)
            return;
        const int fd = open(changing.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(pwrite(fd, "z", 1, 0), 1);
        close(fd);
        written = true;
    });
    ASSERT_TRUE(written);
    EXPECT_EQ(events.calls.back(), "changed");
    EXPECT_EQ(view.shown.md, "None");
    EXPECT_EQ(view.shown.sha, "None");
    EXPECT_EQ(view.shown.crc, "None");

    // A row recomputed for a file gone meanwhile says so too.
    const std::string gone = dir.Write("gone", "abc");
    ASSERT_TRUE(work.Submit(gone));
    RunToEnd();
    ASSERT_EQ(unlink(gone.c_str()), 0);
    state.lngMDHashType = 1;
    work.AlgorithmChosen(HashRow::MD);
    RunToEnd();
    EXPECT_EQ(view.calls.back(), "md None");
    EXPECT_EQ(events.calls.back(), "unreadable " + std::to_string(ENOENT));

    // Root reads any file: the unreadable one is tried as "nobody".
    ASSERT_EQ(chmod(dir.Path().c_str(), 0755), 0);
    const std::string locked = dir.Write("locked", "abc");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    EXPECT_EQ(RunUnprivileged([&] {
                  events.calls.clear();
                  if (!work.Submit(locked))
                      return std::string("not submitted");
                  RunToEnd();
                  if (events.calls.back() != "unreadable " + std::to_string(EACCES))
                      return "the run ended with " + events.calls.back();
                  return view.shown.md == "None" ? std::string() : "MD " + view.shown.md;
              }),
              "");
}

// A /proc file says its size is 0, a sysfs attribute a page: the page shows
// as the size the bytes read, whose digests the values are.
TEST_F(FileWorkTest, AFileWithoutSizeShowsTheBytesRead) {
    std::vector<std::string> paths = {"/proc/version"};
    if (const std::optional<std::string> attribute = StableSysfsAttribute())
        paths.push_back(*attribute);
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        std::ostringstream bytes;
        bytes << std::ifstream(path, std::ios::binary).rdbuf();
        const std::string content = bytes.str();
        ASSERT_FALSE(content.empty());
        ASSERT_TRUE(work.Submit(path));
        RunToEnd();
        EXPECT_EQ(view.shown.size, static_cast<std::int64_t>(content.size()));
        EXPECT_EQ(view.shown.md, Digest(HashRow::MD, 0, content));
        EXPECT_EQ(events.calls.back(), "done");
    }
}

// The digests of "abc", the content of the files below.
const std::string kAbc = "abc";
const std::string kMd5Abc = Digest(HashRow::MD, 0, kAbc);
const std::string kSha1Abc = Digest(HashRow::SHA, 0, kAbc);
const std::string kSha256Abc = Digest(HashRow::SHA, 1, kAbc);
const std::string kBlake3Abc = Digest(HashRow::SHA, 12, kAbc);
const std::string kSha512Abc = Digest(HashRow::SHA, 3, kAbc);
constexpr char kCrcAbc[] = "352441C2";

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// One digit changed: the same length, another value.
std::string Altered(std::string hex) {
    hex[10] = hex[10] == '0' ? '1' : '0';
    return hex;
}

// The file work as the window drives it, with a view whose rows show what
// they were last given.
class VerifyTest : public FileWorkTest {
protected:
    class SettingView : public RecordingView {
    public:
        void ShowDigest(HashRow row, const std::string& value) override {
            RecordingView::ShowDigest(row, value);
            (row == HashRow::MD ? shown.md : shown.sha) = value;
        }
        void ShowFileResults(const FileResults& results) override {
            RecordingView::ShowFileResults(results);
            if (onResults)
                std::exchange(onResults, nullptr)();
        }
        // Runs once, when a file's values are shown.
        std::function<void()> onResults;
    };

    // A shown file of "abc", with whatever lists beside it.
    void ShowFile(std::vector<std::pair<std::string, std::string>> lists = {}) {
        for (const auto& [name, bytes] : lists)
            dir.Write(name, bytes);
        ASSERT_TRUE(verify.Submit(dir.Write("file.iso", kAbc)));
        RunVerifyToEnd();
        settingView.calls.clear();
        events.calls.clear();
    }
    void RunVerifyToEnd() {
        for (int i = 0; verify.Busy() && i < 100'000; ++i) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
            m_woken = false;
            lock.unlock();
            verify.Advance();
        }
        ASSERT_FALSE(verify.Busy());
    }

    VerifyTest() { settingView.settings = &state; }

    SettingView settingView;
    FileWork verify{state, window, settingView, events, [this] { Wake(); }};
};

// The command line's file is hashed while the window is being built: the
// window's run takes those passes over when it plans the same ones, and
// reads the file again when a list beside it chose another algorithm.
TEST_F(VerifyTest, PassesStartedBeforeTheWindowAreTakenOverOnlyWhenTheyFit) {
    struct Case {
        const char* folder;
        std::vector<std::pair<std::string, std::string>> lists;
        std::string sha;
        std::string shaMark;
        int reads; // pieces of the file read in all
    };
    const Case cases[] = {
        {"plain", {}, kSha1Abc, "", 1},
        {"listed",
         {{"SHA256SUMS", Lower(kSha256Abc) + "  file.iso\n"}},
         kSha256Abc,
         "same as SHA256SUMS",
         2},
    };
    std::atomic<int> reads{0};
    std::string watched;
    FilePassRunner::SetReadProbe([&](const std::string& path, std::uint64_t) {
        if (path == watched)
            ++reads;
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        ASSERT_EQ(mkdir(dir.File(c.folder).c_str(), 0755), 0);
        for (const auto& [name, bytes] : c.lists)
            dir.Write(std::string(c.folder) + "/" + name, bytes);
        watched = dir.Write(std::string(c.folder) + "/file.iso", kAbc);
        reads = 0;
        verify.GiveHeadStart(std::make_unique<FileHeadStart>(watched, state));
        // The head start has read the file before the window's run begins.
        for (int i = 0; reads == 0 && i < 120'000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_NE(reads, 0);
        ASSERT_TRUE(verify.Submit(watched));
        RunVerifyToEnd();
        EXPECT_EQ(settingView.shown.md, kMd5Abc);
        EXPECT_EQ(settingView.shown.sha, c.sha);
        EXPECT_EQ(settingView.marks[1], c.shaMark);
        EXPECT_EQ(reads, c.reads);
    }
    FilePassRunner::SetReadProbe(nullptr);
}

// Lists beside the file decide the rows' algorithms before the passes, and
// each row is answered when the values are shown.
TEST_F(VerifyTest, ListsBesideTheFileChooseTheRowsAndGiveVerdicts) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> lists;
        std::int32_t md, sha; // the rows before the file arrives
        std::vector<std::string> switches;
        std::int32_t mdAfter, shaAfter;
        std::array<std::string, 3> marks;
    };
    const std::string sums256 =
        Lower(kSha256Abc) + "  file.iso\n" + Lower(Altered(kSha256Abc)) + "  other.iso\n";
    const Case cases[] = {
        {"SHA256SUMS while the row shows SHA1",
         {{"SHA256SUMS", sums256}},
         0,
         0,
         {"sha row 1"},
         0,
         1,
         {"", "same as SHA256SUMS", ""}},
        {"one digit changed",
         {{"SHA256SUMS", Altered(kSha256Abc) + "  file.iso\n"}},
         0,
         0,
         {"sha row 1"},
         0,
         1,
         {"", "differs from SHA256SUMS", ""}},
        {"the row's own algorithm is kept when a list gives it",
         {{"CHECKSUMS", "SHA512 (file.iso) = " + kSha512Abc +
                            "\nSHA1 (file.iso) = " + Altered(kSha1Abc) + "\n"}},
         0,
         0,
         {},
         0,
         0,
         {"", "differs from CHECKSUMS", ""}},
        {"MD5 list while the row shows MD4; CRC from an sfv",
         {{"file.iso.md5", kMd5Abc + " *file.iso\n"}, {"disc.sfv", "file.iso 352441c2\n"}},
         1,
         2,
         {"md row 0"},
         0,
         2,
         {"same as file.iso.md5", "", "same as disc.sfv"}},
        {"lists that disagree: the first by name counts",
         {{"SHA256SUMS", kSha256Abc + "  file.iso\n"},
          {"SHA256SUMS.txt", Altered(kSha256Abc) + "  file.iso\n"}},
         0,
         3,
         {"sha row 1"},
         0,
         1,
         {"", "same as SHA256SUMS disputed", ""}},
        // b3sum's and xxhsum's lists switch the SHA row to their algorithm.
        {"B3SUMS",
         {{"B3SUMS", Lower(kBlake3Abc) + "  file.iso\n"}},
         0,
         0,
         {"sha row 12"},
         0,
         12,
         {"", "same as B3SUMS", ""}},
        {"B3SUMS of a corrupted file",
         {{"B3SUMS", Lower(Altered(kBlake3Abc)) + "  file.iso\n"}},
         0,
         0,
         {"sha row 12"},
         0,
         12,
         {"", "differs from B3SUMS", ""}},
        {"xxhsum --tag",
         {{"CHECKSUMS", "XXH128 (file.iso) = " + Lower(Digest(HashRow::SHA, 14, kAbc)) + "\n"}},
         0,
         1,
         {"sha row 14"},
         0,
         14,
         {"", "same as CHECKSUMS", ""}},
        {"file.iso.xxh3",
         {{"file.iso.xxh3", Lower(Altered(Digest(HashRow::SHA, 13, kAbc))) + "  file.iso\n"}},
         0,
         0,
         {"sha row 13"},
         0,
         13,
         {"", "differs from file.iso.xxh3", ""}},
        {"a list of other files",
         {{"SHA256SUMS", sums256.substr(sums256.find('\n') + 1)}},
         0,
         0,
         {},
         0,
         0,
         {"", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string file = folder.Write("file.iso", kAbc);
        for (const auto& [name, bytes] : c.lists)
            folder.Write(name, bytes);
        // Each case on a file page that shows no file yet.
        verify.FileViewCleared();
        state.lngMDHashType = c.md;
        state.lngSHAHashType = c.sha;
        settingView.calls.clear();
        events.calls.clear();

        ASSERT_TRUE(verify.Submit(file));
        RunVerifyToEnd();
        // The row follows the list before the window is painted for the run.
        std::vector<std::string> expected = c.switches;
        expected.push_back("repaint window");
        ASSERT_GE(settingView.calls.size(), expected.size());
        EXPECT_EQ(std::vector<std::string>(settingView.calls.begin(),
                                           settingView.calls.begin() +
                                               static_cast<std::ptrdiff_t>(expected.size())),
                  expected);
        // The switch holds for this file only: the settings keep the user's choice.
        EXPECT_EQ(state.lngMDHashType, c.md);
        EXPECT_EQ(state.lngSHAHashType, c.sha);
        EXPECT_EQ(settingView.shown.md, Digest(HashRow::MD, c.mdAfter, kAbc));
        EXPECT_EQ(settingView.shown.sha, Digest(HashRow::SHA, c.shaAfter, kAbc));
        // One read: no recomputation after the run.
        EXPECT_EQ(
            CountStarting(events.calls,
                          "began " + std::string(SelectDigest(HashRow::SHA, c.shaAfter).name)),
            1u);
        EXPECT_EQ(settingView.marks, c.marks);
    }
}

// A list of an algorithm the program lacks checks nothing: no mark, no row
// switched to an algorithm of ours of the same length, and the run's end says
// which algorithm it was. A list of ours beside it still gives its verdict.
TEST_F(VerifyTest, ListsOfAnAlgorithmWeLackLeaveTheFileUnchecked) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> lists;
        std::array<std::string, 3> marks;
        std::string end;
    };
    // Values of our algorithms' lengths, one even right for SHA-256.
    const Case cases[] = {
        {"MD6SUMS",
         {{"MD6SUMS", Lower(kSha256Abc) + "  file.iso\n"}},
         {"", "", ""},
         "done, cannot check MD6"},
        {"an XXH64 tag",
         {{"checksums.txt", "XXH64 (file.iso) = " + Altered(kSha256Abc).substr(0, 16) + "\n"}},
         {"", "", ""},
         "done, cannot check XXH64"},
        {"RIPEMD160SUMS",
         {{"RIPEMD160SUMS", Altered(kSha1Abc) + "  file.iso\n"}},
         {"", "", ""},
         "done, cannot check RIPEMD-160"},
        {"MD6SUMS beside SHA256SUMS",
         {{"MD6SUMS", Altered(kSha256Abc) + "  file.iso\n"},
          {"SHA256SUMS", kSha256Abc + "  file.iso\n"}},
         {"", "same as SHA256SUMS", ""},
         "done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string file = folder.Write("file.iso", kAbc);
        for (const auto& [name, bytes] : c.lists)
            folder.Write(name, bytes);
        verify.FileViewCleared();
        state.lngSHAHashType = 0;
        events.calls.clear();
        ASSERT_TRUE(verify.Submit(file));
        RunVerifyToEnd();
        EXPECT_EQ(settingView.marks, c.marks);
        EXPECT_EQ(Count(events.calls, c.end), 1u);
        // Only the one read.
        EXPECT_EQ(CountStarting(events.calls, "began SHA"), 1u);
    }
}

// A paste whose algorithm the row shows is answered at once; one of another
// algorithm of the row switches the row and is answered after its
// recomputation; text that holds no digest does nothing.
TEST_F(VerifyTest, PastedDigestsAreCheckedAgainstTheirRow) {
    struct Case {
        const char* name;
        std::string text;
        bool recompute;
        std::vector<std::string> calls;
        std::array<std::string, 3> marks;
    };
    const Case cases[] = {
        {"md5sum line", kMd5Abc + "  file.iso\n", false, {}, {"same as clipboard", "", ""}},
        {"SHA-1 in lower case",
         "  " + Lower(kSha1Abc) + "\r\n",
         false,
         {},
         {"", "same as clipboard", ""}},
        {"SHA-1 of something else",
         Altered(kSha1Abc),
         false,
         {},
         {"", "differs from clipboard", ""}},
        {"CRC-32", kCrcAbc, false, {}, {"", "", "same as clipboard"}},
        {"64 digits while the row shows SHA1",
         Lower(kSha256Abc),
         true,
         {"sha row 1", "sha ", "sha " + kSha256Abc},
         {"", "same as clipboard", ""}},
        {"a BSD line naming MD4",
         "MD4 (file.iso) = " + Altered(Digest(HashRow::MD, 1, kAbc)),
         true,
         {"md row 1", "md ", "md " + Digest(HashRow::MD, 1, kAbc)},
         {"differs from clipboard", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state.lngMDHashType = 0;
        state.lngSHAHashType = 0;
        ShowFile();
        ASSERT_TRUE(verify.VerifyPasted(c.text));
        EXPECT_EQ(verify.Busy(), c.recompute);
        RunVerifyToEnd();
        EXPECT_EQ(settingView.calls, c.calls);
        EXPECT_EQ(settingView.marks, c.marks);
        EXPECT_EQ(Count(events.calls, "end"), c.recompute ? 1u : 0u);
    }

    // Nothing happens for text that is no digest, nor on the text page.
    ShowFile();
    const int answered = settingView.verdictCalls;
    for (const std::string& text : {std::string("hello"), std::string(""), kSha1Abc + "x",
                                    kSha1Abc + "\n" + kSha1Abc, std::string(63, 'a')}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(verify.VerifyPasted(text));
    }
    window.bStrMode = true;
    EXPECT_FALSE(verify.VerifyPasted(kSha1Abc));
    window.bStrMode = false;
    EXPECT_EQ(settingView.verdictCalls, answered);
    EXPECT_TRUE(settingView.calls.empty());
    EXPECT_FALSE(verify.Busy());
}

// A digest that does not name its algorithm is never called a mismatch while
// another algorithm of its length matches: the others are computed in one
// more read, only when the first does not match, and the row shows the one
// that does, for this file only.
TEST_F(VerifyTest, UnnamedDigestsAreCheckedWithEveryAlgorithmOfTheirLength) {
    const auto kindOf = [](const char* name) { return *DigestKindForTag(name); };
    const auto digestOf = [&](const char* name) {
        const DigestKind kind = kindOf(name);
        return Digest(kind.row, kind.index, kAbc);
    };
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> lists;
        std::string paste; // checked once the file's values are shown
        HashRow row;
        const char* shown; // the row's algorithm at the end
        std::string mark;
        std::size_t runs; // the file's run and any recomputation or candidate read
    };
    const std::string all64 = " tried SHA256|SHA512/256|SHA3-256|BLAKE2s-256|SM3|BLAKE3";
    const Case cases[] = {
        // The last of the five others of 64 digits, all in the one more read.
        {"checksums.txt holding BLAKE3",
         {{"checksums.txt", Lower(digestOf("BLAKE3")) + "  file.iso\n"}},
         "",
         HashRow::SHA,
         "BLAKE3",
         "same as checksums.txt",
         2},
        {"checksums.txt holding SHA3-256",
         {{"checksums.txt", Lower(digestOf("SHA3-256")) + "  file.iso\n"}},
         "",
         HashRow::SHA,
         "SHA3-256",
         "same as checksums.txt",
         2},
        {"checksums.txt holding BLAKE2b-512",
         {{"checksums.txt", digestOf("BLAKE2b-512") + " *file.iso\n"}},
         "",
         HashRow::SHA,
         "BLAKE2b-512",
         "same as checksums.txt",
         2},
        {"checksums.txt holding MD4",
         {{"checksums.txt", digestOf("MD4") + "  file.iso\n"}},
         "",
         HashRow::MD,
         "MD4",
         "same as checksums.txt",
         2},
        {"a corrupted download: no algorithm matches",
         {{"checksums.txt", Altered(digestOf("SHA256")) + "  file.iso\n"}},
         "",
         HashRow::SHA,
         "SHA256",
         "differs from checksums.txt" + all64,
         2},
        {"the first candidate matches: one read",
         {{"checksums.txt", digestOf("SHA256") + "  file.iso\n"}},
         "",
         HashRow::SHA,
         "SHA256",
         "same as checksums.txt",
         1},
        {"a list that names its algorithm is not second-guessed",
         {{"SHA256SUMS", digestOf("SHA3-256") + "  file.iso\n"}},
         "",
         HashRow::SHA,
         "SHA256",
         "differs from SHA256SUMS",
         1},
        {"a pasted b2sum line",
         {},
         Lower(digestOf("BLAKE2b-512")) + "  file.iso",
         HashRow::SHA,
         "BLAKE2b-512",
         "same as clipboard",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        for (const auto& [name, bytes] : c.lists)
            folder.Write(name, bytes);
        verify.FileViewCleared();
        state.lngMDHashType = 0;
        state.lngSHAHashType = 0;
        events.calls.clear();
        ASSERT_TRUE(verify.Submit(folder.Write("file.iso", kAbc)));
        RunVerifyToEnd();
        if (!c.paste.empty()) {
            ASSERT_TRUE(verify.VerifyPasted(c.paste));
            RunVerifyToEnd();
        }
        const DigestKind shown = kindOf(c.shown);
        ASSERT_EQ(shown.row, c.row);
        EXPECT_EQ(settingView.marks[static_cast<std::size_t>(c.row)], c.mark);
        EXPECT_EQ(CountStarting(events.calls, "run "), c.runs);
        // The row names the algorithm and shows its value.
        const std::string prefix = c.row == HashRow::MD ? "md " : "sha ";
        const std::string rowName = prefix == "md " ? "md row " : "sha row ";
        std::string lastValue, lastName = rowName + "0";
        for (const std::string& call : settingView.calls) {
            if (StartsWith(call, rowName))
                lastName = call;
            else if (StartsWith(call, prefix))
                lastValue = call;
        }
        EXPECT_EQ(lastName, rowName + std::to_string(shown.index));
        EXPECT_TRUE(lastValue.empty() || lastValue == prefix + Digest(c.row, shown.index, kAbc))
            << lastValue;
        // The settings keep the user's choice.
        EXPECT_EQ(state.lngMDHashType, 0);
        EXPECT_EQ(state.lngSHAHashType, 0);
    }

    // Stopped before the other algorithms are known: no mark rather than a guess.
    state.lngSHAHashType = 3;
    ShowFile();
    ASSERT_TRUE(verify.VerifyPasted(digestOf("BLAKE2b-512")));
    EXPECT_TRUE(verify.Busy());
    EXPECT_EQ(settingView.marks[1], "");
    ASSERT_TRUE(verify.Cancel());
    EXPECT_EQ(settingView.marks[1], "");
    EXPECT_EQ(settingView.shown.sha, digestOf("SHA512"));
}

// A value read later for the file shown (the other candidates of a doubted
// digest, a row computed again) is of the version first read, or it is no
// value: a file rewritten in between with new bytes of the same size, its
// modification time set back, gives the row no value and a run that says
// the file changed, while the first read's values stay as they were.
TEST_F(VerifyTest, ALaterReadIsOfTheVersionFirstRead) {
    const std::string kXyz = "xyz";
    const std::string sha3OfXyz = Digest(HashRow::SHA, DigestKindForTag("SHA3-256")->index, kXyz);
    for (const bool candidates : {true, false}) {
        SCOPED_TRACE(candidates ? "the other candidates' read" : "a row computed again");
        TempDir folder;
        const std::string file = folder.Write("file.iso", kAbc);
        // Only the new bytes match the list: its SHA3-256 of "xyz".
        if (candidates)
            folder.Write("checksums.txt", Lower(sha3OfXyz) + "  file.iso\n");
        const auto rewrite = [&] {
            struct stat before {};
            ASSERT_EQ(stat(file.c_str(), &before), 0);
            const int fd = open(file.c_str(), O_WRONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, kXyz.data(), kXyz.size(), 0), 3);
            const timespec times[] = {before.st_atim, before.st_mtim};
            ASSERT_EQ(futimens(fd, times), 0);
            close(fd);
        };
        verify.FileViewCleared();
        state.lngMDHashType = 0;
        state.lngSHAHashType = 0;
        events.calls.clear();
        // Between the first read and the candidates' read, which follows at once.
        if (candidates)
            settingView.onResults = rewrite;
        ASSERT_TRUE(verify.Submit(file));
        RunVerifyToEnd();
        if (!candidates) {
            rewrite();
            state.lngSHAHashType = 1;
            verify.AlgorithmChosen(HashRow::SHA);
            RunVerifyToEnd();
        }
        EXPECT_EQ(CountStarting(events.calls, "run "), 2u);
        EXPECT_EQ(events.calls.back(), "changed");
        EXPECT_EQ(settingView.shown.sha, "None");
        EXPECT_EQ(verify.ShownValue(HashRow::SHA), "None");
        EXPECT_EQ(settingView.marks[1], "");
        EXPECT_EQ(settingView.shown.md, kMd5Abc);
        EXPECT_EQ(verify.ShownValue(HashRow::MD), kMd5Abc);
        EXPECT_EQ(verify.ShownValue(HashRow::CRC), kCrcAbc);
    }
}

// A folder on a hung network mount: its lists cannot be read. Past the time
// allowed the file's run starts without them and says so; the window is not
// held up meanwhile.
TEST_F(FileWorkTest, ListsThatTakeTooLongAreLeftOut) {
    struct Stall {
        std::mutex mutex;
        std::condition_variable released;
        bool free = false;
    };
    const auto stall = std::make_shared<Stall>();
    FileWork stalled(
        state, window, view, events, [this] { Wake(); },
        [stall](const std::string&) {
            std::unique_lock lock(stall->mutex);
            stall->released.wait(lock, [&] { return stall->free; });
            return std::vector<ListedDigest>{};
        });
    ASSERT_TRUE(stalled.Submit(dir.Write("file.iso", "abc")));
    for (int i = 0; stalled.Busy() && i < 1000; ++i) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
        m_woken = false;
        lock.unlock();
        stalled.Advance();
    }
    EXPECT_FALSE(stalled.Busy());
    EXPECT_EQ(events.calls.back(), "done without lists");
    EXPECT_EQ(view.shown.md, Digest(HashRow::MD, 0, "abc"));
    {
        std::lock_guard lock(stall->mutex);
        stall->free = true;
    }
    stall->released.notify_all();
}

// The file's size and times are looked at as its run begins, before its
// passes, off this thread, and shown with the results. A file whose look
// does not return (a hung mount) holds up nothing on this thread: the run
// waits for the look, and a cancel meanwhile stops it at once.
TEST_F(FileWorkTest, TheFilesFactsAreLookedAtOffThisThread) {
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> lookedHere{false};
    const std::string file = dir.Write("file.iso", "abc");
    {
        FileWork looked(
            state, window, view, events, [this] { Wake(); }, FindListedDigests,
            [&](const std::string& path) {
                lookedHere = lookedHere || std::this_thread::get_id() == self;
                return FileFacts{static_cast<std::int64_t>(path.size()) + 12345,
                                 timespec{1'000'000'000, 0}, std::nullopt};
            });
        ASSERT_TRUE(looked.Submit(file));
        for (int i = 0; looked.Busy() && i < 1000; ++i) {
            std::unique_lock lock(m_mutex);
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
            m_woken = false;
            lock.unlock();
            looked.Advance();
        }
        EXPECT_FALSE(looked.Busy());
        EXPECT_FALSE(lookedHere);
        EXPECT_EQ(view.shown.size, static_cast<std::int64_t>(file.size()) + 12345);
        EXPECT_EQ(view.shown.createTime, FormatFileTime(timespec{1'000'000'000, 0}));
        EXPECT_EQ(view.shown.modifyTime, "None");
    }

    struct Stall {
        std::mutex mutex;
        std::condition_variable released;
        bool reached = false;
        bool free = false;
    };
    const auto stall = std::make_shared<Stall>();
    view.shown = FileResults{};
    FileWork stalled(
        state, window, view, events, [this] { Wake(); }, FindListedDigests,
        [stall](const std::string&) {
            std::unique_lock lock(stall->mutex);
            stall->reached = true;
            stall->released.notify_all();
            stall->released.wait(lock, [&] { return stall->free; });
            return FileFacts{};
        });
    ASSERT_TRUE(stalled.Submit(file));
    const auto reached = [&] {
        const std::lock_guard lock(stall->mutex);
        return stall->reached;
    };
    // A while longer than a file of three bytes takes: the run still waits.
    for (int i = 0; i < 20 || !reached(); ++i) {
        ASSERT_LT(i, 1200);
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_woken; });
        m_woken = false;
        lock.unlock();
        stalled.Advance();
    }
    EXPECT_TRUE(stalled.Busy());
    EXPECT_TRUE(view.shown.path.empty());
    EXPECT_TRUE(stalled.Cancel());
    EXPECT_FALSE(stalled.Busy());
    {
        std::lock_guard lock(stall->mutex);
        stall->free = true;
    }
    stall->released.notify_all();
}

// While a computation runs a paste is ignored; no file shown, nothing to check.
TEST_F(VerifyTest, NoPasteWithoutValuesToCheck) {
    EXPECT_FALSE(verify.VerifyPasted(kSha1Abc));
    ASSERT_TRUE(verify.Submit(dir.WritePattern("big", 40 * 1024 * 1024)));
    EXPECT_FALSE(verify.VerifyPasted(kSha1Abc));
    RunVerifyToEnd();
    EXPECT_EQ(settingView.verdictCalls, 3);
    EXPECT_EQ(settingView.marks, (std::array<std::string, 3>{"", "", ""}));
    EXPECT_TRUE(verify.VerifyPasted(kSha1Abc));
    verify.FileViewCleared();
    EXPECT_FALSE(verify.VerifyPasted(kSha1Abc));
}

// A menu recomputation answers the row again for the new algorithm; a new
// file answers every row; a cancelled paste leaves the row as it was.
TEST_F(VerifyTest, MarksFollowTheValues) {
    ShowFile({{"SHA256SUMS", kSha256Abc + "  file.iso\n"},
              {"SHA512SUMS", Altered(kSha512Abc) + "  file.iso\n"}});
    EXPECT_EQ(settingView.marks, (std::array<std::string, 3>{"", "same as SHA256SUMS", ""}));

    state.lngSHAHashType = 3;
    verify.AlgorithmChosen(HashRow::SHA);
    RunVerifyToEnd();
    EXPECT_EQ(settingView.marks[1], "differs from SHA512SUMS");
    state.lngSHAHashType = 2;
    verify.AlgorithmChosen(HashRow::SHA);
    RunVerifyToEnd();
    EXPECT_EQ(settingView.marks[1], "");

    // A paste that needs a recomputation, cancelled: the row is emptied and
    // its mark goes while it waits, then it goes back to the algorithm of its
    // value, and the value and its mark come back; no verdict on the paste.
    state.lngSHAHashType = 0;
    verify.AlgorithmChosen(HashRow::SHA);
    RunVerifyToEnd();
    ASSERT_TRUE(verify.VerifyPasted(kSha1Abc));
    EXPECT_EQ(settingView.marks[1], "same as clipboard");
    settingView.calls.clear();
    ASSERT_TRUE(verify.VerifyPasted(kSha256Abc));
    EXPECT_EQ(settingView.marks[1], "");
    ASSERT_TRUE(verify.Cancel());
    RunVerifyToEnd();
    EXPECT_EQ(settingView.calls,
              (std::vector<std::string>{"sha row 1", "sha ", "sha row 0", "sha " + kSha1Abc}));
    EXPECT_EQ(state.lngSHAHashType, 0);
    EXPECT_EQ(settingView.marks[1], "same as clipboard");

    // Another file without lists: every row is answered, no mark stays.
    ASSERT_TRUE(verify.Submit(dir.Write("plain.bin", kAbc)));
    RunVerifyToEnd();
    EXPECT_EQ(settingView.marks, (std::array<std::string, 3>{"", "", ""}));
}

} // namespace
