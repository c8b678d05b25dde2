// The text box reports every change of its document exactly, whatever made
// it, and wraps a long run without blanks anywhere, so that laying it out
// takes time in proportion to its length, whichever way it comes in or goes.
#include "gui/toolkit/TextInputBox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QTest>
#include <QTextOption>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// One unbroken run of 5000 units, far past the 2000 that the tests below still expect to count as
// short.
const QString kLongRun(5000, QLatin1Char('k'));
// The trailing blank keeps the repeats apart, so 14500 units of text never hold a run longer than
// the eight letters of "ordinary".
const QString kProse = QStringLiteral("a few words\nof ordinary text ").repeated(500);

// The box's text as its reports built it, beside the box.
class Mirror {
public:
    // The copy begins empty and only reports change it, so attach it while the box is still empty;
    // text already there would put every later position off.
    explicit Mirror(TextInputBox& box) {
        // The lambda uses this object, so the connection hangs on m_context: when the mirror goes,
        // its context goes too and Qt drops the connection.
        QObject::connect(&box, &TextInputBox::Edited, &m_context,
                         [this](int position, int removed, const QString& added) {
                             // Positions count UTF-16 units in the text as it stands after the
                             // earlier reports, so reports have to be applied one by one in the
                             // order they arrive.
                             text.replace(position, removed, added);
                             ++reports;
                         });
    }
    QString text;
    int reports = 0;

private:
    QObject m_context;
};

// A paste through the clipboard, as Ctrl+V makes it.
void Paste(TextInputBox& box, const QString& text) {
    QApplication::clipboard()->setText(text);
    // Reading the clipboard back shows whether it kept the text exactly; otherwise a paste would
    // insert something else or nothing.
    if (QApplication::clipboard()->text() == text)
        box.paste();
    else
        box.insertPlainText(text); // a platform without a clipboard
}

// Preedit text is shown at the caret but is not part of the document; only the commit string is
// inserted. An empty preedit ends a composition under way.
void CommitInput(TextInputBox& box, const QString& preedit, const QString& commit) {
    QInputMethodEvent event(preedit, {});
    event.setCommitString(commit);
    QApplication::sendEvent(&box, &event);
}

struct Action {
    const char* name;
    std::function<void(TextInputBox&)> run;
};

// Without an anchor this only places the caret. With one, the range between the two is selected
// and the caret stands at position: (1201, 1200) selects the single unit at index 1200.
void MoveTo(TextInputBox& box, int position, int anchor = -1) {
    QTextCursor cursor = box.textCursor();
    cursor.setPosition(anchor < 0 ? position : anchor);
    if (anchor >= 0)
        cursor.setPosition(position, QTextCursor::KeepAnchor);
    box.setTextCursor(cursor);
}

// The order matters, since each action works on the text, caret and undo history the one before it
// left. Redo needs the undo before it, the commit after preedit ends the composition just opened,
// and the second clear acts on an empty document.
const std::vector<Action> kActions = {
    {"type", [](TextInputBox& b) { QTest::keyClicks(&b, QStringLiteral("ab c")); }},
    {"Enter", [](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Return); }},
    {"Shift+Enter",
     [](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Return, Qt::ShiftModifier); }},
    {"Backspace", [](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Backspace); }},
    {"Delete", [](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Delete); }},
    {"Ctrl+Backspace",
     [](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Backspace, Qt::ControlModifier); }},
    {"go to the start", [](TextInputBox& b) { MoveTo(b, 0); }},
    {"go to the end", [](TextInputBox& b) { b.moveCursor(QTextCursor::End); }},
    {"go to the middle", [](TextInputBox& b) { MoveTo(b, b.document()->characterCount() / 2); }},
    {"select across paragraphs and type",
     [](TextInputBox& b) {
         // characterCount() includes the closing paragraph separator, so the last valid caret
         // position is one less.
         const int end = b.document()->characterCount() - 1;
         // Selects the middle half, from a quarter to three quarters of the text, which the typed
         // letter then replaces in one edit.
         MoveTo(b, end * 3 / 4, end / 4);
         QTest::keyClicks(&b, QStringLiteral("Z"));
     }},
    {"undo", [](TextInputBox& b) { b.undo(); }},
    {"redo", [](TextInputBox& b) { b.redo(); }},
    {"paste lines with CR LF and CR",
     [](TextInputBox& b) { Paste(b, QStringLiteral("p1\r\np2\rp3\u2029p4")); }},
    {"paste a long run", [](TextInputBox& b) { Paste(b, QString(2100, QLatin1Char('r'))); }},
    {"input method commit", [](TextInputBox& b) { CommitInput(b, {}, QStringLiteral("中文")); }},
    {"input method preedit", [](TextInputBox& b) { CommitInput(b, QStringLiteral("zi"), {}); }},
    {"input method commit after preedit",
     [](TextInputBox& b) { CommitInput(b, {}, QStringLiteral("字")); }},
    {"a pair of surrogates",
     [](TextInputBox& b) { b.insertPlainText(QStringLiteral("\U0001F600")); }},
    {"setPlainText", [](TextInputBox& b) { b.setPlainText(QStringLiteral("new\ntext here")); }},
    {"ReplaceText", [](TextInputBox& b) { b.ReplaceText(QStringLiteral("replaced\r\nwhole")); }},
    {"clear", [](TextInputBox& b) { b.clear(); }},
    {"clear again", [](TextInputBox& b) { b.clear(); }},
};

TEST(TextInputBoxTest, EveryKindOfChangeIsReportedExactly) {
    TextInputBox box;
    box.show();
    Mirror mirror(box);
    box.setPlainText(QStringLiteral("start of the text\nsecond line"));
    // The second round starts from the document that the closing clears emptied, so the same
    // actions also meet an almost empty text.
    for (int round = 0; round < 2; ++round) {
        for (const Action& action : kActions) {
            SCOPED_TRACE(action.name);
            action.run(box);
            QCoreApplication::processEvents();
            // The raw text keeps U+2029 between paragraphs, as the reports give it, where
            // toPlainText() would turn it into a line feed. A mismatch ends the test because every
            // later position would be wrong as well.
            ASSERT_EQ(mirror.text, box.document()->toRawText());
            // The state the box keeps while editing must agree with a fresh scan of the whole
            // text.
            EXPECT_EQ(box.HasLongRun(), TextInputBox::HasLongRunWithoutBlanks(mirror.text));
        }
    }
    EXPECT_GT(mirror.reports, static_cast<int>(kActions.size()));
}

TEST(TextInputBoxTest, ReplaceTextLeavesTheBoxAsSetPlainTextWould) {
    TextInputBox replaced;
    QPlainTextEdit reference;
    for (QPlainTextEdit* box : {static_cast<QPlainTextEdit*>(&replaced), &reference}) {
        box->show();
        // Typing first gives both boxes an undo history and a caret away from the start, so the
        // comparisons below have something to reset.
        QTest::keyClicks(box, QStringLiteral("typed"));
    }
    replaced.ReplaceText(kProse);
    reference.setPlainText(kProse);
    EXPECT_EQ(replaced.toPlainText(), reference.toPlainText());
    EXPECT_EQ(replaced.textCursor().position(), reference.textCursor().position());
    EXPECT_EQ(replaced.document()->isUndoAvailable(), reference.document()->isUndoAvailable());
}

TEST(TextInputBoxTest, ALongRunWrapsAnywhereAndProseAtWords) {
    TextInputBox box;
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.ReplaceText(kLongRun);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box.toPlainText(), kLongRun);
    box.ReplaceText(kProse);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    EXPECT_EQ(box.toPlainText(), kProse);
}

// The runs are followed through the changes that make and unmake them: the
// mode is right after each, while only the neighbourhood is read.
TEST(TextInputBoxTest, RunsAreFollowedThroughChanges) {
    // Each step continues from the text and caret of the step before, so steps can't be reordered
    // or dropped alone.
    struct Step {
        const char* name;
        std::function<void(TextInputBox&)> change;
        bool longRun;
    };
    // Two halves joined make 2400 units, a long run; one alone is short.
    const QString half(1200, QLatin1Char('h'));
    const std::vector<Step> steps = {
        {"two short runs", [&](TextInputBox& b) { b.setPlainText(half + " " + half); }, false},
        {"the blank between them goes",
         [&](TextInputBox& b) {
             MoveTo(b, 1201, 1200);
             QTest::keyClick(&b, Qt::Key_Delete);
         },
         true},
        {"a blank splits the run again",
         [&](TextInputBox& b) {
             // Splits 2400 into 1000 and 1400, both short.
             MoveTo(b, 1000);
             QTest::keyClick(&b, Qt::Key_Space);
         },
         false},
        {"typing at the end makes the last run long",
         [&](TextInputBox& b) {
             b.moveCursor(QTextCursor::End);
             // The last run grows from 1400 to 2400 units.
             b.insertPlainText(QString(1000, QLatin1Char('t')));
         },
         true},
        {"a paragraph break in it splits it",
         [&](TextInputBox& b) {
             // The long run starts at 1001, after the blank, so a break at 2000 leaves 999 and
             // 1401.
             MoveTo(b, 2000);
             QTest::keyClick(&b, Qt::Key_Return);
         },
         false},
        {"Backspace joins it again",
         [&](TextInputBox& b) { QTest::keyClick(&b, Qt::Key_Backspace); }, true},
        {"undo and redo",
         [&](TextInputBox& b) {
             b.undo();
             b.redo();
             // Undo brings the break back, redo joins the run again, and this last undo splits it
             // once more.
             b.undo();
         },
         false},
        {"two long runs, the first cut into short ones",
         [&](TextInputBox& b) {
             b.setPlainText(kLongRun + "\n" + kLongRun);
             // The later cut comes first so that its blank does not shift the earlier one. The
             // line becomes runs of 2000, 2000 and 1000, while the untouched second line keeps the
             // answer true.
             for (int cut : {4000, 2000}) {
                 MoveTo(b, cut);
                 QTest::keyClick(&b, Qt::Key_Space);
             }
         },
         true},
        {"the second cut too",
         [&](TextInputBox& b) {
             // 5000 letters and two blanks put the paragraph break at 5002, so the second line
             // starts at 5003.
             const int second = 5003; // the first line has two more units now
             for (int cut : {second + 4000, second + 2000}) {
                 MoveTo(b, cut);
                 QTest::keyClick(&b, Qt::Key_Space);
             }
         },
         false},
    };
    TextInputBox box;
    box.show();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change(box);
        // No events are processed in between, so the state and the wrap mode must be right as soon
        // as the change returns.
        EXPECT_EQ(box.HasLongRun(), step.longRun);
        EXPECT_EQ(TextInputBox::HasLongRunWithoutBlanks(box.toPlainText()), step.longRun);
        EXPECT_EQ(box.wordWrapMode(), step.longRun ? QTextOption::WrapAnywhere
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere);
    }
}

TEST(TextInputBoxTest, ItsOwnPasteChoosesTooBeforeInserting) {
    TextInputBox box;
    box.setPlainText(QStringLiteral("start "));
    box.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(kLongRun);
    // Inserting directly instead would bypass the paste being tested, so the test is skipped.
    if (QApplication::clipboard()->text() != kLongRun)
        GTEST_SKIP() << "this platform keeps no clipboard";
    box.paste();
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("start ") + kLongRun);
}

} // namespace
