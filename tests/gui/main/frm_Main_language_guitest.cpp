// The main window and its dialogs in both languages: every caption whole in
// every state, English without a Chinese character where the user has not
// put one, and the English texts that carry numbers.
#include "gui/main/MainWindowKit.h"
#include "gui/toolkit/UiTranslator.h"
#include "support/CaptionCheck.h"

#include <QAccessible>
#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <sys/stat.h>

#include <functional>
#include <utility>

using caption_check::ExpectEveryCaptionWhole;
using caption_check::HasCjk;

namespace {

// The 64-bit type carries into products such as 48 * kMiB, which is 50331648 bytes.
constexpr std::uint64_t kMiB = 1024 * 1024;

// A main-window test in one language: the translation is in force before
// the window is built, and gone after the test.
class MainInLanguageTest : public MainWindowTest, public ::testing::WithParamInterface<UiLanguage> {
protected:
    // Constructed after the MainWindowTest base but before the test body runs, so the captions are
    // already translated when the body calls Open(). A window built in a base constructor would
    // miss it.
    UiTranslator translation{GetParam()};

    // Picks an algorithm by its number in the row's menu, then settles the window so that captions
    // are read after the new hash is shown. It dereferences window, so Open() must have run first.
    void ChooseAndSettle(HashRow row, int item) {
        Choose(row, item);
        Settle(*window);
    }
};

TEST_P(MainInLanguageTest, EveryCaptionIsWholeInEveryState) {
    // Chinese is the language the captions are written in, so a translation counts as installed
    // for English alone. The ASSERT stops an English run that would otherwise measure Chinese
    // captions and pass.
    ASSERT_EQ(translation.Installed(), GetParam() == UiLanguage::English);
    frm_Main& w = Open();
    // A six-digit byte count makes the size in the caption long, which is what could push the
    // caption past its control.
    const std::string file = dir.Write("示例 文件.txt", std::string(123456, 'q'));
    const std::string big = dir.WritePattern("big.bin", 48 * kMiB);
    // The status as each pass of a whole run shows it.
    // The tap records the captions as shown.
    for (const char* pass : {"caption MD5...", "caption SHA...", "caption CRC32..."})
        progress.At(pass, 1, [this, pass] {
            // The callback runs long after the loop has ended, so pass is captured by value. It
            // points at a string literal, which stays valid.
            SCOPED_TRACE(pass);
            ExpectEveryCaptionWhole(window.get());
        });
    // The states are steps on one window, each starting where the last one ended: the algorithm
    // choices act on the file shown before them, and "Unicode" re-reads the long text just pasted.
    // Reordering them changes what is measured.
    const std::vector<std::pair<const char*, std::function<void()>>> states = {
        {"opened", [] {}},
        {"a file shown",
         [&] {
             // A failing ASSERT leaves just this lambda, which must therefore return void. The
             // loop below still checks the captions of the state and goes on to the next one.
             ASSERT_TRUE(w.ShellCalcFileHash(file));
             Settle(w);
         }},
        {"MD2 on the file", [&] { ChooseAndSettle(HashRow::MD, 2); }},
        {"MD4 on the file", [&] { ChooseAndSettle(HashRow::MD, 1); }},
        {"SHA512 on the file", [&] { ChooseAndSettle(HashRow::SHA, 3); }},
        {"SHA384 on the file", [&] { ChooseAndSettle(HashRow::SHA, 2); }},
        {"SHA256 on the file", [&] { ChooseAndSettle(HashRow::SHA, 1); }},
        {"a file stopped",
         [&] {
             // The hook is set before the file is handed over, so the cancel comes from inside the
             // running work. CancelFileWork() must return true here, which shows that there was
             // still work to stop.
             progress.onFirstPump = [this] { ASSERT_TRUE(window->CancelFileWork()); };
             ASSERT_TRUE(w.ShellCalcFileHash(big));
             Settle(w);
         }},
        {"text page", [&] { Click(w, QStringLiteral("cmdType")); }},
        {"long text",
         [&] {
             // A six-digit count of a non-ASCII character, so that the text page's caption, which
             // gives both bytes and characters, is tried with long numbers.
             seams.clipboard = QString(123456, QChar(0x4E2D));
             Click(w, QStringLiteral("cmdPaste"));
         }},
        {"Unicode", [&] { Click(w, QStringLiteral("optChar(1)")); }},
        {"file page", [&] { Click(w, QStringLiteral("cmdType")); }},
    };
    // The first state has an empty step, so the window is also checked exactly as Open() left it.
    for (const auto& [state, enter] : states) {
        SCOPED_TRACE(state);
        enter();
        ExpectEveryCaptionWhole(&w);
    }
}

// Runs the suite once for each language; LanguageName supplies the suffix that tells the two runs
// apart in the test output.
INSTANTIATE_TEST_SUITE_P(BothLanguages, MainInLanguageTest,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

// --------------------------------------------------------------- English --

class MainInEnglishTest : public MainWindowTest {
protected:
    // Fixed to one language, since the tests below compare exact English strings. As in the
    // fixture above, it is in force before a test body opens the window.
    UiTranslator translation{UiLanguage::English};

    // Every text that a user or an assistive tool meets on the form and its
    // menus and marks, with where it was found.
    static std::vector<std::pair<std::string, QString>> ShownTexts(QWidget& form) {
        std::vector<std::pair<std::string, QString>> texts;
        QList<QWidget*> widgets = form.findChildren<QWidget*>();
        // findChildren() returns descendants and leaves out the form itself, whose title and
        // spoken name must be covered too.
        widgets.prepend(&form);
        for (QWidget* widget : widgets) {
            const std::string where = caption_check::NameOf(widget);
            // Asks the accessibility interface and not the widget's own property, because Qt can
            // derive a spoken name from other text, such as a button's caption. A widget without
            // an interface still has its tool tip, title and actions read.
            if (QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(widget)) {
                texts.emplace_back(where + " name", spoken->text(QAccessible::Name));
                texts.emplace_back(where + " description", spoken->text(QAccessible::Description));
            }
            texts.emplace_back(where + " tool tip", widget->toolTip());
            texts.emplace_back(where + " title", widget->windowTitle());
            // Covers the items of a menu and also the marks on the value fields, which are actions
            // of those fields. An action without a tool tip of its own reports one made from its
            // text.
            for (QAction* action : widget->actions()) {
                texts.emplace_back(where + " action", action->text());
                texts.emplace_back(where + " action tip", action->toolTip());
            }
        }
        return texts;
    }
    // EXPECT and not ASSERT, so one run lists all the offending texts of the form together with
    // where each was found.
    static void ExpectNoCjk(QWidget& form) {
        for (const auto& [where, text] : ShownTexts(form))
            EXPECT_FALSE(HasCjk(text)) << where << ": " << text.toStdString();
    }
};

TEST_F(MainInEnglishTest, NoChineseCharacterInNamesTipsTitlesOrMessages) {
    // A file beside a checksum list, so the value fields carry their marks.
    const std::string folder = dir.File("下载");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string md5 = Digest(HashRow::MD, 0, dir.Write("下载/文件.iso", "abc"));
    // A value sure to differ from the real one in its first digit. The MD5 of "abc" starts with
    // 9001, so the altered copy starts with 0001.
    std::string other = md5;
    other[0] = other[0] == '0' ? '1' : '0';
    // The list names the same file twice, plainly with the right value and through "./" with the
    // wrong one. That brings up both remarks in the tool tip checked below: the match and the
    // differing value.
    dir.Write("下载/MD5SUMS", md5 + "  文件.iso\n" + other + "  ./文件.iso\n");
    frm_Main& w = Open();
    {
        SCOPED_TRACE("nothing shown");
        ExpectNoCjk(w);
    }
    // Clicked while no hash exists yet, so Compare answers with a message and not with its dialog.
    // The message and the title of the open dialog are looked at near the end of the test.
    Click(w, QStringLiteral("cmdCompare"));
    Click(w, QStringLiteral("cmdOpen"));
    ASSERT_TRUE(w.ShellCalcFileHash(folder + "/文件.iso"));
    Settle(w);
    // Proves that the marks are there. Without them the scan below would pass with nothing of
    // theirs to read.
    ASSERT_FALSE(Find<QLineEdit>(w, QStringLiteral("txtMd5"))->actions().isEmpty());
    EXPECT_EQ(Find<QLineEdit>(w, QStringLiteral("txtMd5"))->toolTip(),
              QString::fromStdString(md5) +
                  QStringLiteral("\nThe list also gives a different value\nMatches MD5SUMS"));
    {
        SCOPED_TRACE("a file shown and checked");
        ExpectNoCjk(w);
    }
    Click(w, QStringLiteral("cmdType"));
    // Latin letters, so a Chinese character found on this page must come from the window and not
    // from the typed text.
    QTest::keyClicks(Find<QWidget>(w, QStringLiteral("txtString")), QStringLiteral("abc"));
    {
        SCOPED_TRACE("text page");
        ExpectNoCjk(w);
    }
    for (QMenu* menu : w.findChildren<QMenu*>()) {
        SCOPED_TRACE(menu->objectName().toStdString());
        ExpectNoCjk(*menu);
    }

    // The three dialogs, and the messages of the compare dialog.
    std::vector<std::string> dialogs;
    // Takes the place of running the dialog modally: it shows the dialog, checks it and returns,
    // so the click that opened it can finish. It holds references to locals, which must outlive
    // the clicks below.
    w.SetDialogRunner([&](QDialog& dialog) {
        dialogs.push_back(dialog.objectName().toStdString());
        SCOPED_TRACE(dialogs.back());
        dialog.show();
        ExpectNoCjk(dialog);
        // The compare dialog alone has this button; for the others the search gives null and the
        // block is skipped. The three clicks try an empty value, a wrong one and a right one.
        if (auto* compare = dialog.findChild<QPushButton*>(QStringLiteral("cmdComp"))) {
            compare->click();
            dialog.findChild<QLineEdit*>(QStringLiteral("txtComp"))->setText(QStringLiteral("x"));
            compare->click();
            // Selects the CRC32 value, so the text copied from txtCrc32 is the one that has to
            // match.
            dialog.findChild<QRadioButton*>(QStringLiteral("optHash(2)"))->click();
            dialog.findChild<QLineEdit*>(QStringLiteral("txtComp"))
                ->setText(Text(w, QStringLiteral("txtCrc32")));
            compare->click();
        }
    });
    for (const char* button : {"cmdCompare", "cmdSet", "cmdAbout"})
        Click(w, QString::fromLatin1(button));
    EXPECT_EQ(dialogs, (std::vector<std::string>{"frm_Comp", "frm_Set", "frm_About"}));

    EXPECT_EQ(seams.openTitles, std::vector<QString>{QStringLiteral("Open File")});
    // Each entry is the title and the text joined by "|", in the order shown. The first comes from
    // the click made before any hash existed, the other three from the compare dialog.
    EXPECT_EQ(seams.messages,
              (std::vector<QString>{QStringLiteral("Note|Compute a hash first."),
                                    QStringLiteral("Note|Enter a value to compare first."),
                                    QStringLiteral("Note|The values differ."),
                                    QStringLiteral("Note|OK, the values match.")}));
    // The test sees no more of the open dialog than its title, so the file filter is looked up
    // directly in its translation context.
    EXPECT_EQ(QCoreApplication::translate("UiSeams", "所有文件 (*)"),
              QStringLiteral("All files (*)"));
}

TEST_F(MainInEnglishTest, TheReportOfAFileHasNoChineseButItsPath) {
    const std::string path = dir.Write("示例 文件.txt", "abc");
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(path));
    Settle(w);
    Click(w, QStringLiteral("cmdCopy"));
    const QString report = seams.clipboard;
    // The digests are the well-known ones of "abc". The times depend on when the file was written,
    // so they are taken from the window. The three-argument arg() replaces all markers in one
    // pass, so a "%2" inside the path would stay as it is.
    EXPECT_EQ(report,
              QStringLiteral("MD5: 900150983CD24FB0D6963F7D28E17F72\r\n"
                             "SHA1: A9993E364706816ABA3E25717850C26C9CD0D89D\r\n"
                             "CRC32: 352441C2\r\n"
                             "File: %1\r\n"
                             "Size: [3 bytes]\r\n"
                             "Created: %2\r\n"
                             "Modified: %3\r\n")
                  .arg(QString::fromStdString(path), Text(w, QStringLiteral("txtCreateTime")),
                       Text(w, QStringLiteral("txtModifyTime"))));
    // remove() changes the string it is called on, hence the copy. With the path gone, what is
    // left is the program's own wording.
    EXPECT_FALSE(HasCjk(QString(report).remove(QString::fromStdString(path))));
}

// The texts that carry a number or the error marker, as English writes them.
TEST_F(MainInEnglishTest, CountsAndSizesReadAsEnglish) {
    frm_Main& w = Open();
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("File hash"));
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("Done"));
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("&Text >"));
    // The spoken name leaves out the "&" that marks the access key in the caption.
    EXPECT_EQ(Find<QWidget>(w, QStringLiteral("cmdType"))->accessibleName(),
              QStringLiteral("Text >"));

    struct SizeCase {
        std::string bytes;
        const char* caption;
        const char* sizeLine;
    };
    const SizeCase sizes[] = {
        {"", "File hash [0 bytes]", "Size: [0 bytes]"},
        {"a", "File hash [1 byte]", "Size: [1 byte]"},
        {"ab", "File hash [2 bytes]", "Size: [2 bytes]"},
    };
    for (const SizeCase& c : sizes) {
        SCOPED_TRACE(c.caption);
        // The length goes into the name, giving f0, f1 and f2, so each case hashes a file of its
        // own.
        ASSERT_TRUE(w.ShellCalcFileHash(dir.Write("f" + std::to_string(c.bytes.size()), c.bytes)));
        Settle(w);
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QString::fromLatin1(c.caption));
        Click(w, QStringLiteral("cmdCopy"));
        // Split at the line ends, the report has MD5, SHA1, CRC32 and File at 0 to 3 and Size at
        // 4. value() returns an empty string for a report that is too short, so the comparison
        // fails without a crash.
        EXPECT_EQ(seams.clipboard.split(QStringLiteral("\r\n")).value(4),
                  QString::fromLatin1(c.sizeLine));
    }
    // A file gone before its size was read.
    const std::string gone = dir.Write("gone", "abc");
    // The hook deletes the file after the call has begun, so the path is accepted and the size is
    // then found missing. It must be set before the call.
    progress.onFirstClear = [&gone] { ::unlink(gone.c_str()); };
    ASSERT_TRUE(w.ShellCalcFileHash(gone));
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("fraCalcFile")), QStringLiteral("File hash [None]"));
    Click(w, QStringLiteral("cmdCopy"));
    EXPECT_EQ(seams.clipboard.split(QStringLiteral("\r\n")).value(4),
              QStringLiteral("Size: [None]"));

    Click(w, QStringLiteral("cmdType"));
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("&File >"));
    auto* box = Find<QWidget>(w, QStringLiteral("txtString"));
    // The keys add to what is already in the box: nothing, then "a", then "ab". The last row
    // therefore types one letter but expects 2 bytes and 2 characters.
    const std::pair<const char*, const char*> texts[] = {
        {"", "Text hash [0 bytes, 0 characters]"},
        {"a", "Text hash [1 byte, 1 character]"},
        {"b", "Text hash [2 bytes, 2 characters]"},
    };
    for (const auto& [typed, caption] : texts) {
        QTest::keyClicks(box, QString::fromLatin1(typed));
        EXPECT_EQ(Text(w, QStringLiteral("fraCalcText")), QString::fromLatin1(caption));
    }
    // Back on the file page no size is shown, and the report says none.
    Click(w, QStringLiteral("cmdType"));
    Click(w, QStringLiteral("cmdCopy"));
    EXPECT_EQ(seams.clipboard.split(QStringLiteral("\r\n")).value(4), QStringLiteral("Size: "));
}

// The engines report progress in the design's words; the window shows them
// in English.
TEST_F(MainInEnglishTest, TheStatusOfEachPassIsEnglish) {
    frm_Main& w = Open();
    std::vector<std::string> shown;
    // The tap records the captions as shown.
    for (const char* pass : {"caption MD5...", "caption SHA...", "caption CRC32..."})
        progress.At(pass, 1, [this, &shown] {
            // Reads the label at the moment of the pass, because by the time Settle() returns it
            // already says "Done". The vector is held by reference and must outlive the run.
            shown.push_back(Text(*window, QStringLiteral("lblProgress")).toStdString());
        });
    ASSERT_TRUE(w.ShellCalcFileHash(dir.Write("a.txt", "abc")));
    Settle(w);
    EXPECT_EQ(shown, (std::vector<std::string>{"MD5...", "SHA...", "CRC32..."}));
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("Done"));
    // Item 2 is MD2. After a single row is computed again the status keeps the name of that pass,
    // while a whole run ends with "Done".
    Find<QMenu>(w, QStringLiteral("mnuMDHash"))->actions()[2]->trigger();
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("MD2..."));

    progress.onFirstPump = [this] { ASSERT_TRUE(window->CancelFileWork()); };
    ASSERT_TRUE(w.ShellCalcFileHash(dir.WritePattern("big.bin", 48 * kMiB)));
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("Cancelled"));
    // A label's spoken name has to follow its text, or a screen reader would still announce an
    // earlier status.
    QAccessibleInterface* status =
        QAccessible::queryAccessibleInterface(Find<QWidget>(w, QStringLiteral("lblProgress")));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), QStringLiteral("Cancelled"));
}

} // namespace
