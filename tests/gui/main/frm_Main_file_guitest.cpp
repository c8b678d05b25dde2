// Hashing a file: its three doors (command line, open dialog, drop), the
// progress phases, the page caption, what changes nothing, the window while
// a file is being read, and a file given then.
#include "engines/mod_Hash.h"
#include "gui/main/MainWindowKit.h"
#include "platform/ProfileFile.h"
#include "support/ReadHold.h"
#include "support/ScopedHome.h"

#include <QAction>
#include <QMenu>
#include <QTest>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sixty-four bits wide, because 5 * 1024 * kMiB is 5368709120 and would not fit in 32.
constexpr std::uint64_t kMiB = 1024 * 1024;

// A snapshot without the lines of the named items.

class FileFlowTest : public MainWindowTest {};

TEST_F(FileFlowTest, EachPassDrawsItsPhasesAndTheRunEndsDone) {
    struct Case {
        std::uint64_t size;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {500, WholeRun(Pass("计算MD5", {}), Pass("计算SHA", {}), Pass("计算CRC32", {}))},
        {16 * kMiB, WholeRun(Pass("计算MD5", {"box 5775", "pump"}),
                             Pass("计算SHA", {"box 5775", "pump"}), Pass("计算CRC32", {}))},
        {48 * kMiB,
         WholeRun(Pass("计算MD5", {"box 1925", "pump", "box 3850", "pump", "box 5775", "pump"}),
                  Pass("计算SHA", {"box 1925", "pump", "box 3850", "pump", "box 5775", "pump"}),
                  Pass("计算CRC32", {"box 2887.5", "pump"}))},
    };
    frm_Main& w = Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = dir.WritePattern("f" + std::to_string(c.size), c.size);
        progress.calls.clear();
        ASSERT_TRUE(w.ShellCalcFileHash(path));
        Settle(w);
        EXPECT_EQ(progress.calls, c.calls);
        EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("完成"));
        EXPECT_EQ(Bar(w).FilledTo(), Bar(w).BarWidthTwips());
        EXPECT_EQ(Text(w, QStringLiteral("txtFileName")), QString::fromStdString(path));
        if (c.size <= 16 * kMiB) {
            EXPECT_EQ(Text(w, QStringLiteral("txtMd5")).toStdString(),
                      Digest(HashRow::MD, 0, path));
            EXPECT_EQ(Text(w, QStringLiteral("txtSha1")).toStdString(),
                      Digest(HashRow::SHA, 0, path));
        }
        EXPECT_FALSE(w.Busy());
    }
}

TEST_F(FileFlowTest, PageCaptionShowsTheSize) {
    frm_Main& w = Open();
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "计算文件哈希 [0字节]"},
        {500, "计算文件哈希 [500字节]"},
        {5 * 1024 * kMiB, "计算文件哈希 [5368709120字节]"},
    };
    for (const auto& [size, caption] : cases) {
        SCOPED_TRACE(size);
        // A sparse file has the full length without its bytes being written, so the 5 GiB case
        // costs little disk space.
        const std::string path = dir.WriteSparse("f" + std::to_string(size), size);
        // The caption shows the size read before the passes; the passes need
        // not read 5 GiB for that.
        progress.onFirstCaption = [&path] { ASSERT_EQ(::truncate(path.c_str(), 0), 0); };
        ASSERT_TRUE(w.ShellCalcFileHash(path));
        Settle(w);
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QString::fromUtf8(caption));
        // Only the length is checked, since the times vary; it is enough to tell a time from the
        // four letters of "None".
        EXPECT_EQ(Text(w, QStringLiteral("txtCreateTime")).size(), 19);
        EXPECT_EQ(Text(w, QStringLiteral("txtModifyTime")).size(), 19);
    }
    // An empty file has the digests of no bytes.
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // The last file was cut to zero bytes at the first caption, after its size had been taken. The
    // page caption therefore says 5368709120 while the digests are those of no bytes.
    EXPECT_EQ(Text(w, QStringLiteral("txtSha1")),
              QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"));
    EXPECT_EQ(Text(w, QStringLiteral("txtCrc32")), QStringLiteral("00000000"));
}

TEST_F(FileFlowTest, AFileThatVanishesShowsNoneEverywhere) {
    // Lower case is switched on to show that it applies to digests only: "None" must keep its
    // capital. The setting is written before the window opens and reads it.
    WriteIni("[Set]\nLowerHash=1\n");
    frm_Main& w = Open();
    const std::string path = dir.Write("gone.bin", "abc");
    // Removing the file at the first clear comes before its size is read, whereas the first
    // caption comes after it. That is why the page caption below has no size, while the truncated
    // file in the test above still shows one.
    progress.onFirstClear = [&path] { ::unlink(path.c_str()); };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    for (const char* field : {"txtMd5", "txtSha1", "txtCrc32", "txtCreateTime", "txtModifyTime"})
        EXPECT_EQ(Text(w, QString::fromLatin1(field)), QStringLiteral("None")) << field;
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("计算文件哈希 [None字节]"));
    // The status says why, rather than "完成".
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("无法读取文件：文件已不存在"));
    // A run that could not read its file leaves the bar empty instead of filling it as a finished
    // run does.
    EXPECT_EQ(Bar(w).FilledTo(), 0.0);
}

TEST_F(FileFlowTest, AFileArrivingOnTheTextPageSwitchesToTheFilePage) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdType"));
    QTest::keyClicks(Find<QWidget>(w, QStringLiteral("txtString")), QStringLiteral("abc"));
    ASSERT_TRUE(w.ShellCalcFileHash(dir.Write("a.txt", "abc")));
    Settle(w);
    EXPECT_FALSE(w.Window().bStrMode);
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("计算字符串>"));
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("计算文件哈希 [3字节]"));
}

// Paths the three doors must hand over byte for byte.
std::vector<std::string> AwkwardNames(const TempDir& dir) {
    std::string deep = dir.Path();
    for (int i = 0; i < 6; ++i) {
        // Six folders of 50 letters and a name of 40 make 6 * 51 + 41 = 347 characters below the
        // test folder. The whole path is longer than 255, though no single part of it is.
        deep += "/" + std::string(50, static_cast<char>('a' + i));
        std::filesystem::create_directory(deep);
    }
    const std::string longPath = deep + "/" + std::string(40, 'z');
    std::ofstream(longPath) << "5";
    // A blank, Chinese letters, bytes that are not UTF-8, a quote, a trailing blank and great
    // length. Each file has its own content, so the digest of one cannot pass for that of another.
    return {dir.Write("a b.bin", "1"),         dir.Write("中文 名.bin", "2"),
            dir.Write("bad\xff\xfe.bin", "3"), dir.Write("quo\"te.bin", "4"),
            dir.Write("trailing blank ", "6"), longPath};
}

TEST_F(FileFlowTest, PathsOfAnyBytesWorkFromEveryDoor) {
    for (const std::string& path : AwkwardNames(dir)) {
        SCOPED_TRACE(path);
        ASSERT_TRUE(std::filesystem::exists(path));
        // Computed from the raw path without the window, so it holds for each of the doors below.
        const std::string expectedMd5 = Digest(HashRow::MD, 0, path);

        // Drop.
        frm_Main& dropped = Open();
        DropUrls(&dropped, {FileUrl(path)});
        Settle(dropped);
        EXPECT_EQ(Text(dropped, QStringLiteral("txtMd5")).toStdString(), expectedMd5);

        // Command line as a launcher hands it over: the path as it is.
        frm_Main& given = Open(path);
        // No Settle is needed here: Open with a command line returns once the file has been
        // hashed.
        EXPECT_EQ(Text(given, QStringLiteral("txtMd5")).toStdString(), expectedMd5);
        // The field holds text, and bytes that are not valid text cannot be shown as they are. The
        // expected name goes through the same decoding, while the digest proves that the raw bytes
        // reached the file.
        EXPECT_EQ(Text(given, QStringLiteral("txtFileName")),
                  QFile::decodeName(QByteArray::fromStdString(path)));

        // In quotes, blanks around; a name holding a quote cannot come this way.
        if (path.find('"') == std::string::npos) {
            // The blanks outside the quotes must go and those inside must stay, or the name with a
            // trailing blank would not be found.
            frm_Main& started = Open("  \"" + path + "\"  ");
            EXPECT_EQ(Text(started, QStringLiteral("txtMd5")).toStdString(), expectedMd5);
            EXPECT_EQ(Text(started, QStringLiteral("txtFileName")),
                      QFile::decodeName(QByteArray::fromStdString(path)));
        }

        // Open dialog: it hands over text, so only names that are text come this way.
        const QString asText = QFile::decodeName(QByteArray::fromStdString(path));
        // A name passes only if decoding and encoding it again gives the same bytes. Where bytes
        // were replaced on the way, the text would name another file.
        if (QFile::encodeName(asText).toStdString() == path) {
            frm_Main& opened = Open();
            // Set before the click, because the dialog is answered from this value while the click
            // is being handled.
            seams.openResult = asText;
            Click(opened, QStringLiteral("cmdOpen"));
            Settle(opened);
            EXPECT_EQ(Text(opened, QStringLiteral("txtMd5")).toStdString(), expectedMd5);
        }
    }
}

TEST_F(FileFlowTest, WhatNamesNoFileChangesNothing) {
    const std::string folder = dir.Path();
    const std::string missing = dir.File("missing.bin");
    const std::string fifo = dir.File("pipe");
    // A pipe exists but is no regular file. Opening one for reading waits for a writer, and here
    // there is none, so a window that tried to read it would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string file = dir.Write("real.bin", "abc");

    std::string fresh;
    {
        frm_Main& w = Open();
        // The look of a window opened with no command line, against which each useless command
        // line is measured.
        fresh = Snapshot(w);
    }
    // In turn: nothing, blanks only, an empty pair of quotes, a folder, a missing file, a pipe,
    // and the missing file in quotes.
    for (const std::string& cmd : {std::string(), std::string("   "), std::string("\"\""), folder,
                                   missing, fifo, "\"" + missing + "\""}) {
        SCOPED_TRACE("command line " + cmd);
        frm_Main& w = Open(cmd);
        EXPECT_EQ(Snapshot(w), fresh);
        EXPECT_TRUE(progress.calls.empty());
    }

    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    // The second half starts from a window that already shows a result, which the useless arrivals
    // must leave in place.
    const std::string shown = Snapshot(w);
    // The run just made left its calls behind; without this the check for no calls at the end
    // would fail.
    progress.calls.clear();
    for (const std::string& path : {folder, missing, fifo}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(w.ShellCalcFileHash(path));
        DropUrls(&w, {FileUrl(path)});
        Settle(w);
        seams.openResult = QFile::decodeName(QByteArray::fromStdString(path));
        Click(w, QStringLiteral("cmdOpen"));
        Settle(w);
    }
    // Two files dropped together do not count as one, even when both are the same file; they go to
    // a list window and leave this one as it is.
    DropUrls(&w, {FileUrl(file), FileUrl(file)});
    Settle(w);
    DropUrls(&w, {QUrl(QStringLiteral("https://example.org/a.iso"))});
    Settle(w);
    seams.openResult.clear(); // cancelled
    Click(w, QStringLiteral("cmdOpen"));
    Settle(w);
    // One comparison after all the attempts is enough: a change made by any of them and not undone
    // would still show here.
    EXPECT_EQ(Snapshot(w), shown);
    EXPECT_TRUE(progress.calls.empty());
    EXPECT_EQ(seams.openTitles.back(), QStringLiteral("打开文件"));
    // The folder and the two files went to file list windows of their own.
    EXPECT_EQ(ListWindowCount(), 2);
}

TEST_F(FileFlowTest, ADropOverAChildControlCounts) {
    frm_Main& w = Open();
    const std::string file = dir.Write("a.txt", "abc");
    DropUrls(Find<QWidget>(w, QStringLiteral("txtSha1")), {FileUrl(file)});
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // The second file has other content, so its digest shows that this drop was taken and the
    // first result is not merely still there.
    DropUrls(Find<QWidget>(w, QStringLiteral("cmdAbout")), {FileUrl(dir.Write("b.txt", "xyz"))});
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("D16FB36F0911F878998C136191AF705E"));
}

TEST_F(FileFlowTest, AFileDroppedOnTheTextBoxIsHashedOnTheFilePage) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdType"));
    auto* box = Find<QPlainTextEdit>(w, QStringLiteral("txtString"));
    const std::string file = dir.Write("a.txt", "abc");
    DropUrls(box->viewport(), {FileUrl(file)});
    Settle(w);
    EXPECT_FALSE(w.Window().bStrMode);
    EXPECT_EQ(Text(w, QStringLiteral("txtFileName")), QString::fromStdString(file));
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(box->toPlainText(), QString());
}

TEST(NormalizeCmdPathTest, QuotesGoAndABareNameComesFromTheProgramFolder) {
    // Quotes are removed wherever they stand, then a name without a slash gets the program folder
    // in front. A backslash is an ordinary letter here, so sub\a.iso counts as a bare name. Two
    // quoted paths become one text with a blank in it, not two paths. What is empty stays empty; a
    // prefix would turn it into the name of the folder.
    const std::pair<std::string, std::string> cases[] = {
        {"\"/data/a b.iso\"", "/data/a b.iso"},
        {"a.iso", "/prog/a.iso"},
        {"\"a.iso\"", "/prog/a.iso"},
        {"sub/a.iso", "sub/a.iso"},
        {"./a.iso", "./a.iso"},
        {"sub\\a.iso", "/prog/sub\\a.iso"},
        {"\"/x.txt\" \"/y.txt\"", "/x.txt /y.txt"},
        {"\"\"", ""},
        {"", ""},
    };
    for (const auto& [given, expected] : cases) {
        // The function changes its argument in place, so it works on a copy and the original is
        // left for the failure message.
        std::string text = given;
        NormalizeCmdPath(text, "/prog");
        EXPECT_EQ(text, expected) << given;
    }
}

TEST_F(FileFlowTest, ABareNameOnTheCommandLineIsTakenFromTheProgramFolder) {
    // The process number keeps test programs running at the same time from using each other's
    // file.
    const std::string name = "quorbix-cmdline-" + std::to_string(::getpid()) + ".txt";
    // This is the program's real folder, so it must be writable. The file is removed before the
    // checks, and a failed check leaves nothing behind.
    const std::string path = ProgramFolder() + "/" + name;
    { std::ofstream(path) << "abc"; }
    frm_Main& w = Open(name);
    ::unlink(path.c_str());
    EXPECT_EQ(Text(w, QStringLiteral("txtFileName")).toStdString(), path);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

TEST_F(FileFlowTest, TheCommandLineFileWinsOverCalcStringAndIsHashedShown) {
    WriteIni("[Set]\nCalcString=1\n");
    const std::string file = dir.Write("a.txt", "abc");
    frm_Main& w = Open(file, false);
    bool shownDuringRun = false;
    progress.onFirstClear = [&] { shownDuringRun = w.isVisible(); };
    w.Start();
    Settle(w);
    EXPECT_TRUE(shownDuringRun);
    EXPECT_FALSE(w.Window().bStrMode);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
}

// ------------------------------------------------------- while a file runs --

TEST_F(FileFlowTest, CloseIsRefusedDuringARunAndWorksAfterIt) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 16 * kMiB);
    // Starts as true so that the test also fails if the hook is never called.
    bool closedDuringRun = true;
    // The hook needs a pump, and a small file has none; 16 MiB brings the first one in the MD
    // pass.
    progress.onFirstPump = [&] { closedDuringRun = w.close(); };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_FALSE(closedDuringRun);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")).toStdString(), Digest(HashRow::MD, 0, path));
    // A refused close must not save the settings either; the file appears only with the close that
    // succeeds below.
    EXPECT_FALSE(std::filesystem::exists(IniPath()));
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(std::filesystem::exists(IniPath()));
}

TEST_F(FileFlowTest, CloseIsRefusedDuringAMenuRecomputation) {
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(dir.WritePattern("big", 16 * kMiB)));
    Settle(w);
    bool closedDuringRun = true;
    // Placed after the first run has ended, so it fires in the recomputation that the menu starts.
    progress.onFirstPump = [&] { closedDuringRun = w.close(); };
    Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->trigger();
    Settle(w);
    EXPECT_FALSE(closedDuringRun);
    // Recomputing one row ends on the caption of its pass; "完成" belongs to whole runs.
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("计算SHA"));
    EXPECT_TRUE(w.close());
}

TEST_F(FileFlowTest, ASessionEndDuringARunClosesSavesAndWritesNothingMore) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 48 * kMiB);
    std::size_t callsAtClose = 0;
    progress.onFirstPump = [&] {
        // Chosen just before the end, so its new value is never computed, yet the choice itself
        // must be saved.
        Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[2]->trigger();
        // Unlike close, the end of a session is not refused during a run: the window closes from
        // inside the pump and the run has to stop when control returns to it.
        w.EndSession();
        callsAtClose = progress.calls.size();
    };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_TRUE(w.IsClosed());
    EXPECT_FALSE(w.isVisible());
    // With 48 MiB the MD pass still had two boxes to draw, so an equal count proves that the run
    // stopped at the pump.
    EXPECT_EQ(progress.calls.size(), callsAtClose);
    // The field stays empty and the caption below stays at the first pass, because the run ended
    // before any digest was complete.
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")), QString());
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("计算MD5"));
    // The fallback of -99 is no menu index, so a missing entry cannot be taken for a saved choice.
    EXPECT_EQ(ProfileFile::GetInt("Set", "SHAHashType", -99, IniPath()), 2);
    // Later arrivals are turned away.
    EXPECT_FALSE(w.ShellCalcFileHash(path));
}

// A small file opened or dropped while a large one is read, whose read has
// stalled at 8 MiB as on a hung disk: the large file's run is stopped there,
// as Esc stops it, and the small file's values are shown while the stalled
// read still waits. The bar shows the large run's cancel, then the small
// file's run whole; nothing of the large file appears, then or once its read
// goes on, and the window closes as after any run.
TEST_F(FileFlowTest, AFileGivenDuringARunStopsItAndIsHashedAtOnce) {
    const std::string large = dir.WritePattern("large.iso", 16 * kMiB);
    const std::string small = dir.Write("small.txt", "abc");
    const std::pair<const char*, std::function<void(frm_Main&)>> doors[] = {
        {"open dialog",
         [&](frm_Main& w) {
             seams.openResult = QString::fromStdString(small);
             Click(w, QStringLiteral("cmdOpen"));
         }},
        {"drop", [&](frm_Main& w) { DropUrls(&w, {FileUrl(small)}); }},
    };
    for (const auto& [door, give] : doors) {
        SCOPED_TRACE(door);
        frm_Main& w = Open();
        ReadHold hold(large, 8 * kMiB);
        progress.calls.clear();
        ASSERT_TRUE(w.ShellCalcFileHash(large));
        QElapsedTimer clock;
        clock.start();
        while (!hold.Holding() && clock.elapsed() < 60'000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_TRUE(hold.Holding());
        ASSERT_TRUE(w.Busy());

        give(w);
        Settle(w);
        EXPECT_TRUE(hold.Holding());
        EXPECT_EQ(Text(w, QStringLiteral("txtFileName")).toStdString(), small);
        EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
                  QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
        EXPECT_EQ(Text(w, QStringLiteral("txtCrc32")), QStringLiteral("352441C2"));
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("计算文件哈希 [3字节]"));
        EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("完成"));
        std::vector<std::string> expected = {"clear",   "caption 计算MD5", "clear",
                                             "repaint", "clear",           "caption 已取消"};
        const std::vector<std::string> smallRun =
            WholeRun(Pass("计算MD5", {}), Pass("计算SHA", {}), Pass("计算CRC32", {}));
        expected.insert(expected.end(), smallRun.begin(), smallRun.end());
        EXPECT_EQ(progress.calls, expected);

        const std::string shown = Snapshot(w);
        hold.Release();
        clock.restart();
        while (!hold.Passed() && clock.elapsed() < 10'000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_TRUE(hold.Passed());
        clock.restart();
        while (clock.elapsed() < 100)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        EXPECT_EQ(Snapshot(w), shown);
        EXPECT_EQ(progress.calls, expected);
        EXPECT_TRUE(w.close());
    }
}

TEST_F(FileFlowTest, AlgorithmsChosenDuringARunLeaveEveryRowMatchingItsLabel) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 16 * kMiB);
    // At the first pump the MD pass is already reading with MD5.
    progress.onFirstPump = [&] {
        Find<QMenu>(w, QStringLiteral("mnuMDHash"))->actions()[1]->trigger();
        Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->trigger();
    };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD4"));
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(1)")), QStringLiteral("SHA256"));
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")).toStdString(), Digest(HashRow::MD, 1, path));
    EXPECT_EQ(Text(w, QStringLiteral("txtSha1")).toStdString(), Digest(HashRow::SHA, 1, path));
    EXPECT_FALSE(w.Busy());
}

TEST_F(FileFlowTest, LowerCaseTickedDuringARunAppliesToEveryValue) {
    const ScopedHome home(dir.Path());
    frm_Main& w = Open();
    // The runner stands in for the user: it ticks the box and presses save, so the click on cmdSet
    // comes back with the setting changed while the run is still waiting in its pump.
    w.SetDialogRunner([](QDialog& dialog) {
        dialog.findChild<QAbstractButton*>(QStringLiteral("chkLowerHash"))->setChecked(true);
        dialog.findChild<QAbstractButton*>(QStringLiteral("cmdSave"))->click();
    });
    const std::string path = dir.WritePattern("big", 16 * kMiB);
    // The MD pass is reading in upper case when the setting changes.
    progress.onFirstPump = [&] { Click(w, QStringLiteral("cmdSet")); };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_TRUE(w.State().bLowerHash);
    // The digest was begun under the old setting, so the case must be settled when the value is
    // shown, not when the pass starts.
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")).toStdString(),
              QString::fromStdString(Digest(HashRow::MD, 0, path)).toLower().toStdString());
    // The later passes must follow the setting too, not only the one that was interrupted.
    for (const char* field : {"txtMd5", "txtSha1", "txtCrc32"}) {
        const QString value = Text(w, QString::fromLatin1(field));
        EXPECT_EQ(value, value.toLower()) << field;
    }
}

TEST_F(FileFlowTest, SwitchingToTheTextPageDuringARunStillShowsTheFileOnTheFilePage) {
    frm_Main& w = Open();
    const std::string path = dir.WritePattern("big", 16 * kMiB);
    progress.onFirstPump = [&] { Click(w, QStringLiteral("cmdType")); };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    EXPECT_FALSE(w.Window().bStrMode);
    EXPECT_TRUE(Find<QWidget>(w, QStringLiteral("fraCalcFile"))->isVisible());
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")).toStdString(), Digest(HashRow::MD, 0, path));
}

// ---------------------------------------------- algorithm menus, file page --

TEST_F(FileFlowTest, AChoiceOnTheFilePageRecomputesOnlyThatDigest) {
    frm_Main& w = Open();
    const std::string path = dir.Write("a.txt", "abc");
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    // Taken with the whole run finished, so that every later difference comes from the menu
    // choice.
    const std::string before = Snapshot(w);
    progress.calls.clear();
    Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->trigger();
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("txtSha1")),
              QStringLiteral("BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"));
    // The calls equal one single pass, which rules out MD and CRC32 passes as well as the opening
    // and closing steps of a whole run.
    EXPECT_EQ(progress.calls, Pass("计算SHA", {}));
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("计算SHA"));
    EXPECT_EQ(Bar(w).FilledTo(), Bar(w).BarWidthTwips());
    // Everything else as it was.
    const std::vector<std::string> changed = {"txtSha1=", "lblProgress=", "lblMain(1)="};
    EXPECT_EQ(Without(Snapshot(w), changed), Without(before, changed));
    // The current item again recomputes all the same.
    progress.calls.clear();
    // Choosing the item already in force is not skipped as unchanged: the file is read again.
    Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->trigger();
    Settle(w);
    EXPECT_EQ(progress.calls, Pass("计算SHA", {}));
}

TEST_F(FileFlowTest, AChoiceWithNoFileShownChangesOnlyTheRow) {
    frm_Main& w = Open();
    Find<QMenu>(w, QStringLiteral("mnuMDHash"))->actions()[2]->trigger();
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD2"));
    // The choice is kept in the state and not just in the label, though there is no file to
    // compute it for.
    EXPECT_EQ(w.State().lngMDHashType, 2);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")), QString());
    // With no file shown not even an empty pass may run, so the progress display is never touched.
    EXPECT_TRUE(progress.calls.empty());
}

} // namespace
