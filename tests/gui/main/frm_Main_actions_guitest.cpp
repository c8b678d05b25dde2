// The result actions: copy all, copy one, compare, and the three dialogs.
#include "gui/main/MainWindowKit.h"

namespace {

class ResultActionsTest : public MainWindowTest {};

TEST_F(ResultActionsTest, CopyAllPutsTheReportOfThePageShown) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdType"));
    Click(w, QStringLiteral("cmdCopy"));
    // The text page opens with no text typed, so these are the digests of zero bytes. The report
    // here has just the three value lines, each ended by CRLF, the last one too.
    EXPECT_EQ(seams.clipboard, QStringLiteral("MD5: D41D8CD98F00B204E9800998ECF8427E\r\n"
                                              "SHA1: DA39A3EE5E6B4B0D3255BFEF95601890AFD80709\r\n"
                                              "CRC32: 00000000\r\n"));

    const std::string file = dir.Write("a.txt", "abc");
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    Click(w, QStringLiteral("cmdCopy"));
    const QStringList lines = seams.clipboard.split(QStringLiteral("\r\n"));
    // Seven lines, each closed by CRLF, split into eight parts; the eighth is the empty text after
    // the last CRLF. A file adds its path, size and two times after the three digests.
    ASSERT_EQ(lines.size(), 8) << seams.clipboard.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("MD5: 900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(lines[3], QStringLiteral("文件: ") + QString::fromStdString(file));
    EXPECT_EQ(lines[4], QStringLiteral("大小: [3字节]"));
    EXPECT_EQ(lines[5], QStringLiteral("创建时间: ") + Text(w, QStringLiteral("txtCreateTime")));
    EXPECT_EQ(lines[6], QStringLiteral("修改时间: ") + Text(w, QStringLiteral("txtModifyTime")));
    EXPECT_EQ(lines[7], QString());
}

TEST_F(ResultActionsTest, CopyOnePutsTheBareValue) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdCopyHash(0)"));
    EXPECT_EQ(seams.clipboard, QString()); // nothing shown yet
    Click(w, QStringLiteral("cmdType"));
    const char* const expected[] = {"D41D8CD98F00B204E9800998ECF8427E",
                                    "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", "00000000"};
    for (int i = 0; i < 3; ++i) {
        // The number in the control name is the row: 0 for MD, 1 for SHA, 2 for CRC32. Unlike the
        // report, the copied value has no label and no line end.
        Click(w, QStringLiteral("cmdCopyHash(%1)").arg(i));
        EXPECT_EQ(seams.clipboard, QString::fromLatin1(expected[i])) << i;
    }
}

TEST_F(ResultActionsTest, CompareNeedsAnMDValue) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdCompare"));
    EXPECT_EQ(seams.messages, std::vector<QString>{QStringLiteral("提示|请先计算哈希值")});
    EXPECT_TRUE(dialogsRun.empty());

    // A file that vanished shows "None": still nothing to compare.
    const std::string path = dir.Write("gone.txt", "abc");
    // The file is still there when the call accepts it and is gone before its bytes are read, so
    // the run starts and then ends with "None" in the field.
    progress.onFirstClear = [&path] { std::remove(path.c_str()); };
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    ASSERT_EQ(Text(w, QStringLiteral("txtMd5")), QStringLiteral("None"));
    Click(w, QStringLiteral("cmdCompare"));
    // Messages add up over the test: one from the empty window, one from "None".
    EXPECT_EQ(seams.messages.size(), 2u);
    EXPECT_TRUE(dialogsRun.empty());

    // Empty text still has an MD value, so the comparison may now open.
    Click(w, QStringLiteral("cmdType"));
    Click(w, QStringLiteral("cmdCompare"));
    EXPECT_EQ(dialogsRun, std::vector<QString>{QStringLiteral("frm_Comp")});
    // Still two, so the click that opened the dialog gave no message.
    EXPECT_EQ(seams.messages.size(), 2u);
}

TEST_F(ResultActionsTest, OptionsAndAboutOpenTheirDialogs) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdSet"));
    Click(w, QStringLiteral("cmdAbout"));
    // Comparing the whole list checks the order too, and that neither click ran a second dialog.
    EXPECT_EQ(dialogsRun,
              (std::vector<QString>{QStringLiteral("frm_Set"), QStringLiteral("frm_About")}));
}

} // namespace
