// The three value fields: a row being computed again shows, copies and
// reports no value under its new name, and Esc gives its old name, value and
// mark back; a value longer than its field shows its start, the whole of it
// in the tool tip.
#include "gui/main/MainWindowKit.h"

#include <QAction>
#include <QMenu>
#include <QTest>

namespace {

class ValueFieldTest : public MainWindowTest {
protected:
    QLineEdit* Field(const char* name) {
        return Find<QLineEdit>(*window, QString::fromLatin1(name));
    }
    std::string Value(const char* name) { return Field(name)->text().toStdString(); }
    bool Marked(const char* name) { return !Field(name)->actions().isEmpty(); }
    std::string Clipboard() const { return seams.clipboard.toStdString(); }
};

// What a user meets while the MD row is being computed again.
struct DuringRecompute {
    std::string label, value, copied, report;
    bool marked = true;
};

TEST_F(ValueFieldTest, ARowBeingComputedAgainShowsAndCopiesNoOldValue) {
    const std::string file = dir.Write("file.iso", "abc");
    const std::string md5 = Digest(HashRow::MD, 0, file);
    const std::string md2 = Digest(HashRow::MD, 2, file);
    const std::string sha1 = Digest(HashRow::SHA, 0, file);
    dir.Write("MD5SUMS", md5 + "  file.iso\n");
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    ASSERT_EQ(Value("txtMd5"), md5);
    ASSERT_TRUE(Marked("txtMd5"));

    // MD2 is chosen; while its pass runs the user copies the row, copies the
    // report and, for the first choice, presses Esc.
    for (const bool esc : {true, false}) {
        SCOPED_TRACE(esc ? "cancelled" : "run to its end");
        DuringRecompute during;
        progress.ClearActions();
        progress.At("caption 计算MD2", 1, [&] {
            during.label = Text(w, QStringLiteral("lblMain(0)")).toStdString();
            during.value = Value("txtMd5");
            during.marked = Marked("txtMd5");
            Click(w, QStringLiteral("cmdCopyHash(0)"));
            during.copied = Clipboard();
            Click(w, QStringLiteral("cmdCopy"));
            during.report = Clipboard();
            if (esc)
                QTest::keyClick(Field("txtMd5"), Qt::Key_Escape);
        });
        progress.calls.clear();
        Choose(HashRow::MD, 2);
        Settle(w);
        ASSERT_EQ(std::count(progress.calls.begin(), progress.calls.end(), "caption 计算MD2"), 1);

        EXPECT_EQ(during.label, "MD2");
        EXPECT_EQ(during.value, "");
        EXPECT_FALSE(during.marked);
        EXPECT_EQ(during.copied, "");
        // The report keeps its seven lines; the row's line names the new
        // algorithm and gives no value yet.
        EXPECT_EQ(during.report.rfind("MD2: \r\nSHA1: " + sha1 + "\r\n", 0), 0u) << during.report;
        EXPECT_EQ(during.report.find(md5), std::string::npos) << during.report;

        if (esc) {
            EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD5"));
            EXPECT_EQ(w.State().lngMDHashType, 0);
            EXPECT_EQ(Value("txtMd5"), md5);
            EXPECT_TRUE(Marked("txtMd5"));
            EXPECT_EQ(Field("txtMd5")->toolTip().toStdString(), md5 + "\n与 MD5SUMS 一致");
        } else {
            EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD2"));
            EXPECT_EQ(Value("txtMd5"), md2);
            // The list gives MD5, so it says nothing about the MD2 value.
            EXPECT_FALSE(Marked("txtMd5"));
            Click(w, QStringLiteral("cmdCopyHash(0)"));
            EXPECT_EQ(Clipboard(), md2);
        }
        EXPECT_EQ(Value("txtSha1"), sha1);
    }
}

// A choice made while another file is read empties the row at once: the
// value of the file shown before was not computed with the new algorithm.
// On the text page the value of the new algorithm is there as the choice
// returns.
TEST_F(ValueFieldTest, AChoiceWhileAFileIsReadOrOnTheTextPageLeavesNoStaleValue) {
    const std::string small = dir.Write("small", "abc");
    const std::string big = dir.WritePattern("big", 48 * 1024 * 1024);
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(small));
    Settle(w);
    std::string duringRead;
    progress.At("box 1925", 1, [&] {
        Choose(HashRow::SHA, 1);
        duringRead = Value("txtSha1") + "|" + Value("txtMd5");
    });
    ASSERT_TRUE(w.ShellCalcFileHash(big));
    Settle(w);
    // The MD row keeps the small file's value until the big one's comes.
    EXPECT_EQ(duringRead, "|" + Digest(HashRow::MD, 0, small));
    EXPECT_EQ(Value("txtSha1"), Digest(HashRow::SHA, 1, big));

    Click(w, QStringLiteral("cmdType"));
    QTest::keyClicks(Find<QWidget>(w, QStringLiteral("txtString")), QStringLiteral("abc"));
    Choose(HashRow::MD, 2);
    EXPECT_FALSE(w.Busy());
    EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QStringLiteral("MD2"));
    EXPECT_EQ(Value("txtMd5"), Digest(HashRow::MD, 2, small));
}

// Each SHA value, on the file page and on the text page, in either case:
// its first digit is in view and the tool tip holds the whole value.
TEST_F(ValueFieldTest, LongValuesShowTheirStartAndTheWholeValueInTheToolTip) {
    const std::string file = dir.Write("file.iso", "abc");
    frm_Main& w = Open();
    for (const bool textPage : {false, true}) {
        if (textPage) {
            Click(w, QStringLiteral("cmdType"));
            QTest::keyClicks(Find<QWidget>(w, QStringLiteral("txtString")), QStringLiteral("abc"));
        }
        for (int index = 0; index < 4; ++index) {
            SCOPED_TRACE(std::string(textPage ? "text page, " : "file page, ") + "SHA index " +
                         std::to_string(index));
            Choose(HashRow::SHA, index);
            Settle(w);
            if (!textPage) {
                // The same file again: the values are set anew, unchanged.
                ASSERT_TRUE(w.ShellCalcFileHash(file));
                Settle(w);
            }
            QLineEdit* field = Field("txtSha1");
            const QString value = QString::fromStdString(Digest(HashRow::SHA, index, file));
            ASSERT_EQ(field->text(), value);
            EXPECT_EQ(field->toolTip(), value);
            EXPECT_EQ(field->cursorPosition(), 0);
            // Painted, the field scrolls to keep the cursor in view: at the
            // left edge of the text, where the first digit begins.
            field->grab();
            const QRect cursor = field->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            EXPECT_LT(cursor.left(), field->contentsRect().left() + 8);
            if (index > 0) {
                // Longer than the field: only the start can be in view.
                EXPECT_GT(field->fontMetrics().horizontalAdvance(value), field->width());
            }
        }
    }
}

} // namespace
