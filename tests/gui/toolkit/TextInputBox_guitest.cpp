// The text box wraps a long run without blanks anywhere, so that laying it
// out takes time in proportion to its length, whichever way it comes in.
#include "gui/toolkit/TextInputBox.h"

#include <QApplication>
#include <QClipboard>
#include <QTextOption>
#include <gtest/gtest.h>

namespace {

const QString kLongRun(5000, QLatin1Char('k'));
const QString kProse = QStringLiteral("a few words\nof ordinary text ").repeated(500);

TEST(TextInputBoxTest, ALongRunWrapsAnywhereAndProseAtWords) {
    TextInputBox box;
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.ReplaceText(kLongRun);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box.toPlainText(), kLongRun);
    box.FitWrapMode(kProse);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    box.ReplaceText(kProse);
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
}

TEST(TextInputBoxTest, ItsOwnPasteChoosesTooBeforeInserting) {
    TextInputBox box;
    box.setPlainText(QStringLiteral("start "));
    box.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(kLongRun);
    if (QApplication::clipboard()->text() != kLongRun)
        GTEST_SKIP() << "this platform keeps no clipboard";
    box.paste();
    EXPECT_EQ(box.wordWrapMode(), QTextOption::WrapAnywhere);
    EXPECT_EQ(box.toPlainText(), QStringLiteral("start ") + kLongRun);
}

} // namespace
