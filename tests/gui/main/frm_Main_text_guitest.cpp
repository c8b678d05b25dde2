// The text page: page switch both ways, the caption with its two counts, the
// two byte modes, lower case, paste, clear and the algorithm menus there.
#include "gui/main/MainWindowKit.h"
#include "platform/CodePage.h"
#include "support/TextHash.h"
#include "support/cls_CRC32.h"

#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <utility>

namespace {

// The digests of zero bytes, which the text page shows for an empty box instead of blank fields.
const QString kEmptyMD5 = QStringLiteral("D41D8CD98F00B204E9800998ECF8427E");
const QString kEmptySHA1 = QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709");

// Tests here change the active code page, which is not tied to one window, so it is saved before
// and put back after each test. TearDown also runs when a fatal assertion ends the test body
// early.
class TextPageTest : public MainWindowTest {
protected:
    void SetUp() override { m_savedCodePage = ActiveCodePage(); }
    void TearDown() override { SetActiveCodePage(m_savedCodePage); }

    // Opens the window and goes to the text page with one click on cmdType. The ini has to be
    // written before Open for the window to start with it; an empty argument writes nothing.
    frm_Main& OpenTextPage(const std::string& ini = {}) {
        if (!ini.empty())
            WriteIni(ini);
        frm_Main& w = Open();
        Click(w, QStringLiteral("cmdType"));
        return w;
    }
    static QPlainTextEdit* Box(frm_Main& w) {
        return Find<QPlainTextEdit>(w, QStringLiteral("txtString"));
    }
    // The order is MD, SHA, CRC32. Expected lists must keep it, and tests that use index 0 mean
    // the MD value.
    static std::vector<QString> Values(frm_Main& w) {
        return {Text(w, QStringLiteral("txtMd5")), Text(w, QStringLiteral("txtSha1")),
                Text(w, QStringLiteral("txtCrc32"))};
    }

private:
    std::string m_savedCodePage;
};

TEST_F(TextPageTest, PageSwitchBothWays) {
    frm_Main& w = Open();
    // A file leaves a full bar behind; the text page clears it, keeps the status.
    const std::string file = dir.Write("a.txt", "abc");
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    // Makes sure the bar really is filled; otherwise the zero expected after the switch would
    // prove nothing.
    ASSERT_GT(Bar(w).FilledTo(), 0.0);

    Click(w, QStringLiteral("cmdType"));
    EXPECT_TRUE(w.Window().bStrMode);
    EXPECT_TRUE(Find<QWidget>(w, QStringLiteral("fraCalcText"))->isVisible());
    EXPECT_FALSE(Find<QWidget>(w, QStringLiteral("fraCalcFile"))->isVisible());
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("计算文件>"));
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")), QStringLiteral("计算字符串哈希 [0字节,0字]"));
    // Entering the page already hashes the empty text: the fields change from the file's values to
    // the empty digests without any typing.
    EXPECT_EQ(Values(w), (std::vector<QString>{kEmptyMD5, kEmptySHA1, QStringLiteral("00000000")}));
    EXPECT_EQ(Bar(w).FilledTo(), 0.0);
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("完成"));
    EXPECT_EQ(w.focusWidget(), Box(w));

    // Leaves text and values behind, so that the empty fields on the file page and the empty box
    // on the return are real changes.
    QTest::keyClicks(Box(w), QStringLiteral("abc"));
    Click(w, QStringLiteral("cmdType"));
    EXPECT_FALSE(w.Window().bStrMode);
    EXPECT_TRUE(Find<QWidget>(w, QStringLiteral("fraCalcFile"))->isVisible());
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("计算字符串>"));
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("计算文件哈希"));
    for (const char* field :
         {"txtMd5", "txtSha1", "txtCrc32", "txtFileName", "txtCreateTime", "txtModifyTime"})
        EXPECT_EQ(Text(w, QString::fromLatin1(field)), QString()) << field;

    // Back on the text page the earlier text is gone.
    Click(w, QStringLiteral("cmdType"));
    EXPECT_EQ(Text(w, QStringLiteral("txtString")), QString());
    EXPECT_EQ(Values(w)[0], kEmptyMD5);
}

// The code page decides the byte count in the caption, while the second count is the number of
// UTF-16 units whatever the code page.
struct CaptionCase {
    const char* codePage;
    const char16_t* text;
    const char* caption;
};

// For "a中b\n" in GBK the bytes are 1 + 2 + 1 + 1 = 5 and the units 4. The two characters of "中文"
// take two bytes each in GBK, giving 4, and three each in UTF-8, giving 6.
TEST_F(TextPageTest, CaptionCountsAnsiBytesAndUtf16Units) {
    const CaptionCase cases[] = {
        {"GBK", u"abc", "计算字符串哈希 [3字节,3字]"},
        {"UTF-8", u"abc", "计算字符串哈希 [3字节,3字]"},
        {"GBK", u"中文", "计算字符串哈希 [4字节,2字]"},
        {"UTF-8", u"中文", "计算字符串哈希 [6字节,2字]"},
        {"GBK", u"a中b\n", "计算字符串哈希 [5字节,4字]"},
    };
    frm_Main& w = OpenTextPage();
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.codePage);
        // Set before the text goes in, so that the count made when the text arrives already uses
        // this code page.
        SetActiveCodePage(c.codePage);
        // Both modes must give the same caption, because it counts ANSI bytes even when UTF-16 is
        // hashed: "abc" in mode 1 hashes six bytes and still reads 3字节.
        for (int mode = 0; mode < 2; ++mode) {
            Click(w, QStringLiteral("optChar(%1)").arg(mode));
            Box(w)->setPlainText(QString::fromStdU16String(c.text));
            EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")), QString::fromUtf8(c.caption));
        }
    }
}

struct DigestCase {
    const char* codePage;
    const char16_t* text;
    int mode; // index of optChar
    const char* md5;
    const char* sha1;
    const char* crc32;
};

// The bytes behind "中文" are D6 D0 CE C4 in GBK, E4 B8 AD E6 96 87 in UTF-8 and, in mode 1, 2D 4E
// 87 65 as UTF-16LE, hence three different sets of digests for one text.
TEST_F(TextPageTest, BothByteModesGiveTheDigestsOfTheirBytes) {
    const DigestCase cases[] = {
        {"UTF-8", u"abc", 0, "900150983CD24FB0D6963F7D28E17F72",
         "A9993E364706816ABA3E25717850C26C9CD0D89D", "352441C2"},
        {"UTF-8", u"abc", 1, "CE1473CF80C6B3FDA8E3DFC006ADC315",
         "9F04F41A848514162050E3D68C1A7ABB441DC2B5", "AD957AB0"},
        {"GBK", u"中文", 0, "BCCE109775E8E1972E9F5FCDA3E12895",
         "8F0302346E46AC79B63BCC762A6872FCD242DB4E", "6682F000"},
        {"UTF-8", u"中文", 0, "A7BAC2239FCDCB3A067903D8077C4A07",
         "7BE2D2D20C106EEE0836C9BC2B939890A78E8FB3", "5A09ED37"},
        {"GBK", u"中文", 1, "73C6C8CD2F94355EF015E5265D5E65B1",
         "A09EA1FD5D2F2E552370159FF451F054D7574C47", "4002936E"},
    };
    frm_Main& w = OpenTextPage();
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(QString::fromStdU16String(c.text).toStdString() + " " + c.codePage + " mode " +
                     std::to_string(c.mode));
        // Has to come before the text. The third and fourth cases both use mode 0, so the click in
        // the fourth selects nothing new and its values come from setPlainText under the code page
        // set here.
        SetActiveCodePage(c.codePage);
        Box(w)->setPlainText(QString::fromStdU16String(c.text));
        // The byte-mode choice recomputes by itself.
        Click(w, QStringLiteral("optChar(%1)").arg(c.mode));
        EXPECT_EQ(w.Window().bUnicodeText, c.mode == 1);
        EXPECT_EQ(Values(w),
                  (std::vector<QString>{QString::fromLatin1(c.md5), QString::fromLatin1(c.sha1),
                                        QString::fromLatin1(c.crc32)}));
    }
    // The empty text gives the empty digests in either mode.
    Box(w)->clear();
    Click(w, QStringLiteral("optChar(1)"));
    EXPECT_EQ(Values(w), (std::vector<QString>{kEmptyMD5, kEmptySHA1, QStringLiteral("00000000")}));
}

// The setting applies to all three values, CRC32 included, and is read from an ini written before
// the window opens.
TEST_F(TextPageTest, LowerHashShowsLowerCaseDigits) {
    frm_Main& w = OpenTextPage("[Set]\nLowerHash=1\n");
    QTest::keyClicks(Box(w), QStringLiteral("abc"));
    EXPECT_EQ(Values(w),
              (std::vector<QString>{QStringLiteral("900150983cd24fb0d6963f7d28e17f72"),
                                    QStringLiteral("a9993e364706816aba3e25717850c26c9cd0d89d"),
                                    QStringLiteral("352441c2")}));
}

TEST_F(TextPageTest, EveryChangeHashesOnce) {
    frm_Main& w = OpenTextPage();
    // Opening the page may itself hash, so the runs are counted from here.
    const int before = w.TextHashRuns();
    QTest::keyClicks(Box(w), QStringLiteral("ab"));
    EXPECT_EQ(w.TextHashRuns(), before + 2);
    // The paste replaces "ab" with 100000 characters and must still count as one change. Removing
    // the old text and inserting the new one as two separate changes would give before + 4 at the
    // next check.
    seams.clipboard = QString(100000, QLatin1Char('x'));
    Click(w, QStringLiteral("cmdPaste"));
    EXPECT_EQ(w.TextHashRuns(), before + 3);
    Click(w, QStringLiteral("cmdClear"));
    EXPECT_EQ(w.TextHashRuns(), before + 4);
}

TEST_F(TextPageTest, PasteReplacesTheWholeTextAndKeepsTheFocus) {
    frm_Main& w = OpenTextPage();
    QTest::keyClicks(Box(w), QStringLiteral("abc"));
    QWidget* ansi = Find<QWidget>(w, QStringLiteral("optChar(0)"));
    // Puts the focus outside the box, so the last check can tell that pasting leaves it where it
    // was.
    ansi->setFocus();

    seams.clipboard = QString(); // no text: nothing changes
    Click(w, QStringLiteral("cmdPaste"));
    EXPECT_EQ(Text(w, QStringLiteral("txtString")), QStringLiteral("abc"));

    seams.clipboard = QStringLiteral("xyz");
    Click(w, QStringLiteral("cmdPaste"));
    // The earlier "abc" is replaced; an insertion at the cursor would have left both texts in the
    // box.
    EXPECT_EQ(Text(w, QStringLiteral("txtString")), QStringLiteral("xyz"));
    EXPECT_EQ(Values(w),
              (std::vector<QString>{QStringLiteral("D16FB36F0911F878998C136191AF705E"),
                                    QStringLiteral("66B27417D37E024C46526C2F6D358A754FC552F3"),
                                    QStringLiteral("EB8EBA67")}));
    EXPECT_EQ(w.focusWidget(), ansi);
}

TEST_F(TextPageTest, ClearEmptiesTheTextAndFocusesIt) {
    frm_Main& w = OpenTextPage();
    // The second round types nothing, so clearing a box that is already empty must also give the
    // empty digests and move the focus.
    for (const QString& typed : {QStringLiteral("abc"), QString()}) {
        QTest::keyClicks(Box(w), typed);
        // Takes the focus away from the box first; otherwise finding it there after the click
        // would show nothing.
        Find<QWidget>(w, QStringLiteral("cmdOpen"))->setFocus();
        Click(w, QStringLiteral("cmdClear"));
        EXPECT_EQ(Text(w, QStringLiteral("txtString")), QString());
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")),
                  QStringLiteral("计算字符串哈希 [0字节,0字]"));
        EXPECT_EQ(Values(w)[0], kEmptyMD5);
        EXPECT_EQ(w.focusWidget(), Box(w));
    }
}

// Triggers item 1 of the MD menu and item 3 of the SHA menu, which the row captions then name as
// MD4 and SHA512. The CRC32 has no part in either choice and must keep its value for "abc".
TEST_F(TextPageTest, AnAlgorithmChoiceRecomputesAllThreeValues) {
    frm_Main& w = OpenTextPage();
    QTest::keyClicks(Box(w), QStringLiteral("abc"));
    Find<QMenu>(w, QStringLiteral("mnuMDHash"))->actions()[1]->trigger();
    Settle(w);
    Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[3]->trigger();
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD4"));
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(1)")), QStringLiteral("SHA512"));
    EXPECT_EQ(
        Values(w),
        (std::vector<QString>{
            QStringLiteral("A448017AAF21D8525FC10AE87AA6729D"),
            QStringLiteral("DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                           "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F"),
            QStringLiteral("352441C2")}));
}

// A way of entering a, a line break and b. The lambda is given the box for key presses and the
// seams and window for a paste through the button, and uses what it needs.
struct LineBreakCase {
    const char* how;
    std::function<void(QPlainTextEdit*, FakeSeams&, frm_Main&)> enter;
};

// Every line break a person sees is hashed as one LF, whatever key or paste
// made it.
TEST_F(TextPageTest, EveryKindOfLineBreakIsHashedAsOneLineFeed) {
    // Each case must end as the bytes 61 0A 62, or 61 00 0A 00 62 00 in mode 1. CR LF passed
    // through as it is would count 4 characters, and a U+2028 left in place would take three bytes
    // in UTF-8 instead of one.
    const LineBreakCase cases[] = {
        {"Shift+Enter",
         [](QPlainTextEdit* box, FakeSeams&, frm_Main&) {
             QTest::keyClick(box, Qt::Key_A);
             // In a QPlainTextEdit this key puts U+2028 inside the current paragraph, whereas
             // plain Return starts a new one, so the two reach the document as different
             // characters.
             QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
             QTest::keyClick(box, Qt::Key_B);
         }},
        {"Enter",
         [](QPlainTextEdit* box, FakeSeams&, frm_Main&) {
             QTest::keyClick(box, Qt::Key_A);
             QTest::keyClick(box, Qt::Key_Return);
             QTest::keyClick(box, Qt::Key_B);
         }},
        {"pasted CR LF",
         [](QPlainTextEdit*, FakeSeams& seams, frm_Main& w) {
             seams.clipboard = QStringLiteral("a\r\nb");
             Click(w, QStringLiteral("cmdPaste"));
         }},
        {"pasted CR",
         [](QPlainTextEdit*, FakeSeams& seams, frm_Main& w) {
             seams.clipboard = QStringLiteral("a\rb");
             Click(w, QStringLiteral("cmdPaste"));
         }},
        {"pasted line separator",
         [](QPlainTextEdit*, FakeSeams& seams, frm_Main& w) {
             seams.clipboard = QStringLiteral("a\u2028b");
             Click(w, QStringLiteral("cmdPaste"));
         }},
        {"pasted paragraph separator",
         [](QPlainTextEdit*, FakeSeams& seams, frm_Main& w) {
             seams.clipboard = QStringLiteral("a\u2029b");
             Click(w, QStringLiteral("cmdPaste"));
         }},
    };
    frm_Main& w = OpenTextPage();
    for (const LineBreakCase& c : cases) {
        SCOPED_TRACE(c.how);
        for (int mode = 0; mode < 2; ++mode) {
            Click(w, QStringLiteral("optChar(%1)").arg(mode));
            // Empties the box left by the previous round, since the key cases add to whatever is
            // there.
            Click(w, QStringLiteral("cmdClear"));
            c.enter(Box(w), seams, w);
            EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")),
                      QStringLiteral("计算字符串哈希 [3字节,3字]"));
            EXPECT_EQ(Values(w),
                      mode == 0 ? (std::vector<QString>{
                                      QStringLiteral("8CDEB44417F3C26826595D5820CF5700"),
                                      QStringLiteral("FCD127FFA1016069006AD91F3F361248F9BDF272"),
                                      QStringLiteral("EF0790FB")})
                                : (std::vector<QString>{
                                      QStringLiteral("E5D941D110E6F55E7027E4F3242BFF35"),
                                      QStringLiteral("DDC9EBB830FE8D91369666B42777BB4FB2F2CA29"),
                                      QStringLiteral("4A1C941D")}));
        }
    }
}

// The values after each edit are those of the whole text as it stands,
// computed afresh: typing anywhere, deleting, undoing, pasting into the
// middle, switching modes and code sets, over more than one segment.
TEST_F(TextPageTest, TheValuesFollowEveryEditOfTheText) {
    frm_Main& w = OpenTextPage();
    QPlainTextEdit* box = Box(w);
    const QString line = QStringLiteral("一行 mixed 文字 and words\n");
    auto expectWholeText = [&w, box] {
        // The raw text keeps U+2028 for line breaks within a paragraph and U+2029 between
        // paragraphs, and both become LF as the page hashes them. toPlainText would also turn
        // no-break spaces into plain spaces and so hide a difference.
        QString text = box->document()->toRawText();
        text.replace(QChar(0x2028), QLatin1Char('\n')).replace(QChar(0x2029), QLatin1Char('\n'));
        const std::u16string whole = text.toStdU16String();
        // Read anew at each check, because some of the steps switch the mode.
        const bool bUnicode = w.Window().bUnicodeText;
        cls_CRC32 crc;
        EXPECT_EQ(Values(w),
                  (std::vector<QString>{
                      QString::fromStdString(GetHash_String(whole, true, 0, bUnicode)),
                      QString::fromStdString(GetHash_String(whole, false, 0, bUnicode)),
                      QString::fromStdString(crc.GetCRC32Hash_String(whole, bUnicode))}));
        // The byte count is that of the active code page even while the Unicode mode is selected.
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")),
                  QStringLiteral("计算字符串哈希 [%1字节,%2字]")
                      .arg(AnsiByteCount(whole))
                      .arg(whole.size()));
    };
    // Each edit works on the text the one before it left, so the order matters: the positions used
    // below need the long paste, and undo needs the deletion just before it.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"paste many lines",
         [&] {
             // The line has 22 units, so 800 of them make 17600, which puts the later positions
             // 100, 7000 and 9000 well inside the text.
             seams.clipboard = line.repeated(800);
             Click(w, QStringLiteral("cmdPaste"));
         }},
        {"type at the end",
         [&] {
             box->moveCursor(QTextCursor::End);
             QTest::keyClicks(box, QStringLiteral("end"));
         }},
        {"type at the start",
         [&] {
             box->moveCursor(QTextCursor::Start);
             QTest::keyClicks(box, QStringLiteral("s"));
         }},
        {"Shift+Enter in the middle",
         [&] {
             QTextCursor cursor = box->textCursor();
             cursor.setPosition(9000);
             // textCursor() returns a copy; without handing it back the box would keep its old
             // cursor and the key would act there.
             box->setTextCursor(cursor);
             QTest::keyClick(box, Qt::Key_Return, Qt::ShiftModifier);
         }},
        {"delete a selection across lines",
         [&] {
             QTextCursor cursor = box->textCursor();
             cursor.setPosition(100);
             // Keeping the anchor at 100 selects 6900 units, over three hundred lines, which the
             // Delete key removes as one edit. The undo that follows puts them back in the middle
             // of the text.
             cursor.setPosition(7000, QTextCursor::KeepAnchor);
             box->setTextCursor(cursor);
             QTest::keyClick(box, Qt::Key_Delete);
         }},
        {"undo", [&] { box->undo(); }},
        {"Unicode", [&] { Click(w, QStringLiteral("optChar(1)")); }},
        {"Backspace", [&] { QTest::keyClick(box, Qt::Key_Backspace); }},
        {"another code set",
         [&] {
             // The bytes of the unchanged text differ from here on: a line takes 26 bytes in GBK
             // and 30 in UTF-8. The click then leaves the Unicode mode, so values worked out under
             // GBK must not be reused.
             SetActiveCodePage("UTF-8");
             Click(w, QStringLiteral("optChar(0)"));
         }},
        {"a surrogate pair typed in two halves",
         [&] {
             // The halves of U+1F600. The second one changes how the unit before it is encoded,
             // since together they are the four UTF-8 bytes F0 9F 98 80, so hashing only the newly
             // inserted unit would give a wrong result.
             box->insertPlainText(QString(QChar(0xD83D)));
             box->insertPlainText(QString(QChar(0xDE00)));
         }},
        {"clear", [&] { Click(w, QStringLiteral("cmdClear")); }},
    };
    // Set while the box is still empty, so the first paste is already counted and hashed as GBK.
    SetActiveCodePage("GBK");
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        edit();
        // Checked after each edit and not just at the end, so the trace names the first edit after
        // which the values go astray.
        expectWholeText();
    }
}

} // namespace
