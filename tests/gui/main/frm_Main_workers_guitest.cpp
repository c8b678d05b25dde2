// The file passes run on worker threads while the window shows them in turn:
// algorithm choices meet the passes where the display stands, closing and a
// session end at any stage, files that vanish or shrink while read, and runs
// stopped for a file that arrived.
#include "gui/main/MainWindowKit.h"
#include "platform/ProfileFile.h"
#include "support/CrcText.h"
#include "support/FileRun.h"
#include "support/cls_CRC32.h"

#include <QMenu>
#include <QTest>

#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

// The boxes of a 48 MiB file: three digest steps, one CRC chunk.
const std::vector<std::string> kDigestBoxes48 = {"box 1925", "pump",     "box 3850",
                                                 "pump",     "box 5775", "pump"};
const std::vector<std::string> kCrcBoxes48 = {"box 2887.5", "pump"};

std::vector<std::string> Run48(const std::string& mdCaption = "计算MD5") {
    return WholeRun(Pass(mdCaption, kDigestBoxes48), Pass("计算SHA", kDigestBoxes48),
                    Pass("计算CRC32", kCrcBoxes48));
}

std::vector<std::string> Joined(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> calls;
    for (const auto& part : parts)
        calls.insert(calls.end(), part.begin(), part.end());
    return calls;
}

std::string Crc(const std::string& path) {
    return CrcText(ReadFile(path));
}

class WorkerRunTest : public MainWindowTest {
protected:
    std::string Field(const char* name) {
        return Text(*window, QString::fromLatin1(name)).toStdString();
    }
};

TEST_F(WorkerRunTest, AnAlgorithmChoiceMeetsThePassesWhereTheDisplayStands) {
    const std::string path = dir.WritePattern("big", 48 * kMiB);
    struct Step {
        std::string call;
        int occurrence;
        HashRow row;
        int index;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> calls;
        int md, sha;
    };
    const auto shaAgain = Pass("计算SHA", kDigestBoxes48);
    const Case cases[] = {
        // Read when the SHA pass begins: the digest computed ahead is redone
        // within the run, with no pass after it.
        {"SHA during the MD pass", {{"box 1925", 1, HashRow::SHA, 1}}, Run48(), 0, 1},
        {"SHA there and back",
         {{"box 1925", 1, HashRow::SHA, 1}, {"box 3850", 1, HashRow::SHA, 0}},
         Run48(),
         0,
         0},
        // Too late for the run: the row is recomputed once it has ended.
        {"SHA as its pass begins",
         {{"caption 计算SHA", 1, HashRow::SHA, 2}},
         Joined({Run48(), shaAgain}),
         0,
         2},
        {"SHA during the CRC pass",
         {{"box 2887.5", 1, HashRow::SHA, 3}},
         Joined({Run48(), shaAgain}),
         0,
         3},
        {"MD during the MD pass",
         {{"box 1925", 1, HashRow::MD, 1}},
         Joined({Run48(), Pass("计算MD4", kDigestBoxes48)}),
         1,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frm_Main& w = Open();
        progress.calls.clear();
        for (const Step& step : c.steps)
            progress.At(step.call, step.occurrence, [this, step] { Choose(step.row, step.index); });
        ASSERT_TRUE(w.ShellCalcFileHash(path));
        Settle(w);
        EXPECT_EQ(progress.calls, c.calls);
        EXPECT_EQ(Field("txtMd5"), Digest(HashRow::MD, c.md, path));
        EXPECT_EQ(Field("txtSha1"), Digest(HashRow::SHA, c.sha, path));
        // The caption stays as the last pass left it.
        const auto lastCaption = std::find_if(c.calls.rbegin(), c.calls.rend(), [](auto& call) {
            return call.rfind("caption ", 0) == 0;
        });
        EXPECT_EQ("caption " + Field("lblProgress"), *lastCaption);
        EXPECT_FALSE(w.Busy());
    }
}

// A run of A (48 MiB) stopped by B dropped during its CRC pass, and SHA256
// chosen during B's CRC pass, so a menu recomputation follows B: a close or
// a session end is tried at each stage.
TEST_F(WorkerRunTest, CloseAndSessionEndAtEveryStageOfWorkAndItsStop) {
    const std::string a = dir.WritePattern("a", 48 * kMiB);
    const std::string b = dir.WritePattern("b", 48 * kMiB + 1);
    const std::pair<std::string, int> stages[] = {
        {"box 1925", 1},        // A's MD pass
        {"caption 计算SHA", 1}, // A's SHA pass
        {"box 2887.5", 1},      // A's CRC pass, as B arrives
        {"caption 计算MD5", 2}, // B's run, which stopped A
        {"caption 计算SHA", 3}, // the recomputation after B
    };
    for (const auto& [call, occurrence] : stages) {
        for (bool sessionEnd : {false, true}) {
            SCOPED_TRACE(call + " #" + std::to_string(occurrence) +
                         (sessionEnd ? ", session end" : ", close"));
            std::filesystem::remove(IniPath());
            // What a window closed early left undone is not done in the next.
            progress.ClearActions();
            frm_Main& w = Open();
            progress.calls.clear();
            progress.At("box 2887.5", 1, [&] { DropUrls(&w, {FileUrl(b)}); });
            progress.At("caption 计算CRC32", 2, [&] { Choose(HashRow::SHA, 1); });
            bool closed = true;
            std::size_t callsAtClose = 0;
            std::string shownAtClose;
            progress.At(call, occurrence, [&] {
                if (sessionEnd)
                    w.EndSession();
                else
                    closed = w.close();
                callsAtClose = progress.calls.size();
                shownAtClose = Snapshot(w);
            });
            ASSERT_TRUE(w.ShellCalcFileHash(a));
            Settle(w);
            EXPECT_FALSE(w.Busy());
            if (sessionEnd) {
                EXPECT_TRUE(w.IsClosed());
                EXPECT_TRUE(std::filesystem::exists(IniPath()));
                // Nothing more reached the window once it had closed.
                EXPECT_EQ(progress.calls.size(), callsAtClose);
                EXPECT_EQ(Snapshot(w), shownAtClose);
                EXPECT_FALSE(w.ShellCalcFileHash(a));
            } else {
                EXPECT_FALSE(closed);
                EXPECT_FALSE(std::filesystem::exists(IniPath()));
                EXPECT_EQ(Field("txtFileName"), b);
                EXPECT_EQ(Field("txtMd5"), Digest(HashRow::MD, 0, b));
                EXPECT_EQ(Field("txtSha1"), Digest(HashRow::SHA, 1, b));
                EXPECT_EQ(Field("txtCrc32"), Crc(b));
                EXPECT_TRUE(w.close());
                EXPECT_EQ(ProfileFile::GetInt("Set", "SHAHashType", -99, IniPath()), 1);
            }
        }
    }
}

TEST_F(WorkerRunTest, AFileGoneBeforeTheSHAPassReadsItAgainShowsNoneThereOnly) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 48 * kMiB);
    const std::string md = Digest(HashRow::MD, 0, path);
    const std::string crc = Crc(path);
    progress.calls.clear();
    // The SHA digest computed ahead is of the old algorithm; by the time the
    // SHA pass begins, the file is gone.
    progress.At("box 1925", 1, [&] { Choose(HashRow::SHA, 1); });
    progress.At("caption 计算SHA", 1, [&] { ::unlink(path.c_str()); });
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    // The run ends saying why a value is missing, not "完成".
    std::vector<std::string> expected =
        WholeRun(Pass("计算MD5", kDigestBoxes48), {"caption 计算SHA", "clear", "repaint", "clear"},
                 Pass("计算CRC32", kCrcBoxes48));
    expected.back() = "caption 无法读取文件：文件已不存在";
    EXPECT_EQ(progress.calls, expected);
    EXPECT_EQ(Field("lblProgress"), "无法读取文件：文件已不存在");
    EXPECT_EQ(Field("txtMd5"), md);
    EXPECT_EQ(Field("txtSha1"), "None");
    EXPECT_EQ(Field("txtCrc32"), crc);
    EXPECT_EQ(Field("lblMain(1)"), "SHA256");
}

TEST_F(WorkerRunTest, AFileThatShrinksWhileReadShowsNoneForEveryPass) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 96 * kMiB);
    progress.calls.clear();
    // Cut short when the shared read is a sixth of the way through.
    ChangeDuringRead shrink(path, 16 * kMiB, [&] { ASSERT_EQ(::truncate(path.c_str(), kMiB), 0); });
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_TRUE(shrink.Happened());
    for (const char* field : {"txtMd5", "txtSha1", "txtCrc32"})
        EXPECT_EQ(Field(field), "None") << field;
    EXPECT_EQ(Field("fraCalcFile"), "计算文件哈希 [100663296字节]");
    EXPECT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "fill"), 0);
    ASSERT_GE(progress.calls.size(), 2u);
    EXPECT_EQ(progress.calls[progress.calls.size() - 2], "clear");
    EXPECT_EQ(Field("lblProgress"), "文件在读取时被修改");
    EXPECT_EQ(Bar(w).FilledTo(), 0.0);
}

// Each file that arrives stops the run under way there and then: the bar
// shows that run's cancel, and the new run from its beginning to "完成".
TEST_F(WorkerRunTest, RunsStoppedForANewFileEachEndThereAndTheNewOneRunsWhole) {
    frm_Main& w = Open();
    const std::string a = dir.WritePattern("a", 48 * kMiB);
    const std::string b = dir.WritePattern("b", 16 * kMiB);
    const std::string c = dir.Write("c.txt", "abc");
    progress.calls.clear();
    progress.At("box 1925", 1, [&] { DropUrls(&w, {FileUrl(b)}); });
    // As B's MD pass begins: C arrives and SHA256 is chosen, which C's run
    // then computes.
    progress.At("caption 计算MD5", 2, [&] {
        ASSERT_TRUE(w.ShellCalcFileHash(c));
        Choose(HashRow::SHA, 1);
    });
    ASSERT_TRUE(w.ShellCalcFileHash(a));
    Settle(w);
    EXPECT_EQ(progress.calls,
              Joined({{"clear", "caption 计算MD5", "clear", "repaint", "box 1925", "clear",
                       "caption 已取消"},
                      {"clear", "caption 计算MD5", "clear", "caption 已取消"},
                      WholeRun(Pass("计算MD5", {}), Pass("计算SHA", {}), Pass("计算CRC32", {}))}));
    EXPECT_EQ(Field("txtFileName"), c);
    EXPECT_EQ(Field("txtMd5"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Field("txtSha1"), "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD");
    EXPECT_EQ(Field("txtCrc32"), "352441C2");
    EXPECT_FALSE(w.Busy());
}

// Esc stops whatever file work runs, at every stage (also the run of a file
// that has just stopped another): the bar cleared, the status reads "已取消", and the fields stay
// as they were. A row chosen during a cancelled recomputation goes back to the algorithm its value
// was computed with, and the value it showed before it was emptied for the recomputation comes
// back. The next file hashes normally and the window then closes.
TEST_F(WorkerRunTest, EscCancelsAtEveryStageAndLeavesTheFieldsAsTheyWere) {
    const std::string a = dir.WritePattern("a", 48 * kMiB);
    const std::string b = dir.WritePattern("b", 48 * kMiB + 1);
    const std::string c = dir.Write("c.txt", "abc");
    struct Stage {
        std::string call;
        int occurrence;
        const char* sha1Row; // the SHA row's label after the cancel
        bool shaRecomputing; // the SHA row is emptied for its recomputation
    };
    const Stage stages[] = {
        {"clear", 1, "SHA1", false},           // before A's first pass
        {"box 1925", 1, "SHA1", false},        // A's MD pass
        {"caption 计算SHA", 1, "SHA1", false}, // A's SHA pass
        {"box 2887.5", 1, "SHA1", false},      // A's CRC pass, as B arrives
        {"caption 计算MD5", 2, "SHA1", false}, // B's run, which stopped A
        {"box 1925", 5, "SHA1", true},         // the recomputation after B, back to SHA1
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.call + " #" + std::to_string(stage.occurrence));
        progress.ClearActions();
        frm_Main& w = Open();
        ASSERT_TRUE(w.ShellCalcFileHash(c));
        Settle(w);
        progress.calls.clear();
        progress.At("box 2887.5", 1, [&] { DropUrls(&w, {FileUrl(b)}); });
        progress.At("caption 计算CRC32", 2, [&] { Choose(HashRow::SHA, 1); });
        std::string shownAtEsc;
        progress.At(stage.call, stage.occurrence, [&] {
            shownAtEsc = Snapshot(w);
            QTest::keyClick(Find<QWidget>(w, QStringLiteral("txtMd5")), Qt::Key_Escape);
        });
        ASSERT_TRUE(w.ShellCalcFileHash(a));
        Settle(w);
        ASSERT_FALSE(shownAtEsc.empty());
        EXPECT_EQ(progress.calls.back(), "caption 已取消");
        EXPECT_EQ(Field("lblProgress"), "已取消");
        EXPECT_EQ(Bar(w).FilledTo(), 0.0);
        const std::vector<std::string> changed = {
            "lblProgress=", "lblMain(1)=", "textPage=", "txtSha1="};
        EXPECT_EQ(Without(Snapshot(w), changed), Without(shownAtEsc, changed));
        EXPECT_EQ(Field("lblMain(1)"), stage.sha1Row);
        if (stage.shaRecomputing) {
            EXPECT_NE(shownAtEsc.find("\ntxtSha1=\n"), std::string::npos) << shownAtEsc;
            EXPECT_EQ(Field("txtSha1"), Digest(HashRow::SHA, 0, b));
        } else {
            EXPECT_NE(shownAtEsc.find("\ntxtSha1=" + Field("txtSha1") + "\n"), std::string::npos);
        }
        EXPECT_EQ(w.State().lngSHAHashType, 0);

        // Nothing went on behind the cancel; the next file is hashed as usual.
        progress.calls.clear();
        ASSERT_TRUE(w.ShellCalcFileHash(c));
        Settle(w);
        EXPECT_EQ(progress.calls,
                  WholeRun(Pass("计算MD5", {}), Pass("计算SHA", {}), Pass("计算CRC32", {})));
        EXPECT_EQ(Field("txtFileName"), c);
        EXPECT_EQ(Field("txtSha1"), Digest(HashRow::SHA, 0, c));
        EXPECT_TRUE(w.close());
    }
}

TEST_F(WorkerRunTest, EscWithNothingRunningChangesNothing) {
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(dir.Write("c.txt", "abc")));
    Settle(w);
    const std::string before = Snapshot(w);
    progress.calls.clear();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_EQ(Snapshot(w), before);
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
