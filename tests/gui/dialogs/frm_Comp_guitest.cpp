/*
 * Drives the compare dialog through widget events and checks its layout, focus, captions, pasting
 * and verdicts. The fixture CompareDialogTest owns the dialog and a recorder of the messages it
 * shows: a test calls Open, finds controls by object name, puts text in the value box, presses the
 * compare button and reads the recorded message back. Open has to come first, because the helpers
 * go through the dialog pointer it sets. Recorded messages pile up for the length of a test, so
 * PressCompare counts them before and after its click. The parameterised suite at the end builds
 * its own dialogs to check captions in both languages.
 */
#include "gui/dialogs/frm_Comp.h"

#include "gui/toolkit/UiTranslator.h"
#include "support/CaptionCheck.h"
#include "support/DialogTestKit.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using dialog_tests::RecordingSeams;

namespace {

// Matched by equality, full-width comma included, so a change to the dialog's wording has to be
// made here too.
const QString kSame = QStringLiteral("ok，哈希值相同");
const QString kDifferent = QStringLiteral("哈希值不同");

// The three values differ from one another, so a comparison against the wrong row shows up as a
// wrong verdict. The first two hold upper-case letters, which gives the case tests something to
// lower; the third is digits alone.
const CompareValues kUpperValues{QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"),
                                 QStringLiteral("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709"),
                                 QStringLiteral("00000000"), QStringLiteral("MD5"),
                                 QStringLiteral("SHA1")};

// The ways text comes into the value box, each from the real clipboard (or
// the dropped or committed text).
enum class Way { CtrlV, ShiftInsert, ContextMenu, PasteButton, Drop, InputMethod };

// Names the way in a failure's trace. The switch has no default, so a compiler can warn when an
// enumerator is added without a name.
const char* WayName(Way way) {
    switch (way) {
    case Way::CtrlV:
        return "Ctrl+V";
    case Way::ShiftInsert:
        return "Shift+Insert";
    case Way::ContextMenu:
        return "context menu";
    case Way::PasteButton:
        return "粘贴 button";
    case Way::Drop:
        return "drop";
    case Way::InputMethod:
        return "input method";
    }
    // Reached only for a value that is no enumerator.
    return "?";
}

// A shown, active compare dialog with a recording seam in force.
class CompareDialogTest : public ::testing::Test {
protected:
    // Calling it again replaces the dialog, which the looping tests rely on. Its ASSERT returns
    // from this helper alone; the test that called it goes on.
    void Open(const CompareValues& values = kUpperValues, bool bAlwaysOnTop = false) {
        dialog = std::make_unique<frm_Comp>(nullptr, values, bAlwaysOnTop);
        dialog->show();
        // Focus checks need an active window: until then QApplication::focusWidget() does not
        // report the dialog's controls.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    // Looks up by both object name and type, so a control of another class counts as absent. A
    // miss is reported with the name but still returns null, which most callers use straight away.
    template <typename T> T* Control(const char* name) {
        T* control = dialog->findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QLineEdit* Comp() { return Control<QLineEdit>("txtComp"); }
    void Click(const char* button) {
        QTest::mouseClick(Control<QPushButton>(button), Qt::LeftButton);
    }
    // Types a value, picks the row and presses 比较; returns the message shown.
    QString CompareWith(const QString& input, int row) {
        // setText puts the value in directly, with no key or paste event, so what the dialog does
        // to pasted text is not exercised here.
        Comp()->setText(input);
        return PressCompare(row);
    }
    // Picks the row and presses 比较 on the value in the box.
    QString PressCompare(int row) {
        // Row 1 becomes the object name "optHash(1)".
        QTest::mouseClick(Control<QRadioButton>(qPrintable(QStringLiteral("optHash(%1)").arg(row))),
                          Qt::LeftButton);
        // Earlier messages stay in the list, so the size before the click is what tells this
        // click's message from older ones.
        const std::size_t before = seams.messages.size();
        Click("cmdComp");
        // No message, or two, gives a text that equals none of the expected ones, so the caller's
        // comparison fails instead of reading a stale message.
        if (seams.messages.size() != before + 1)
            return QStringLiteral("<no single message>");
        EXPECT_EQ(seams.messages.back().title, QStringLiteral("提示"));
        EXPECT_EQ(seams.messages.back().parent, dialog.get());
        return seams.messages.back().text;
    }
    // Brings `text` into the box the given way.
    void BringIn(Way way, const QString& text) {
        // The clipboard is filled for each way, but the drop and the input method carry the text
        // in their own events. A failed ASSERT leaves this helper only; the caller's check of the
        // box then still runs.
        QLineEdit* box = Comp();
        QGuiApplication::clipboard()->setText(text);
        switch (way) {
        case Way::CtrlV:
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            break;
        case Way::ShiftInsert:
            QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
            break;
        case Way::ContextMenu: {
            QContextMenuEvent event(QContextMenuEvent::Mouse, box->rect().center(),
                                    box->mapToGlobal(box->rect().center()));
            // The menu has to be open still when sendEvent returns, otherwise there is no active
            // popup to find.
            QApplication::sendEvent(box, &event);
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            // The menu's own caption, in the language Qt's texts are in.
            const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
            // An action's text may carry its shortcut after a tab: "&Paste\tCtrl+V" is cut to
            // "&Paste" before it is compared with the caption.
            QAction* paste = nullptr;
            for (QAction* action : menu->actions())
                if (action->text().section(QLatin1Char('\t'), 0, 0) == caption)
                    paste = action;
            ASSERT_NE(paste, nullptr);
            // trigger() does nothing on a disabled action, so this names the cause before the box
            // is found unchanged.
            ASSERT_TRUE(paste->isEnabled());
            paste->trigger();
            // trigger() does not close the popup, and one left open would take the input meant for
            // the dialog in later steps.
            menu->close();
            break;
        }
        case Way::PasteButton:
            Click("cmdPaste");
            break;
        case Way::Drop: {
            // The events keep only a pointer to this object, so it has to outlive both the enter
            // and the drop.
            QMimeData data;
            data.setText(text);
            // A drop is preceded by a drag entering the widget, so the box gets the two events in
            // that order.
            QDragEnterEvent enter(box->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                                  Qt::NoModifier);
            QApplication::sendEvent(box, &enter);
            QDropEvent drop(box->rect().center(), Qt::CopyAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(box, &drop);
            EXPECT_TRUE(drop.isAccepted());
            break;
        }
        case Way::InputMethod: {
            // A commit string with no preedit text before it, as when an input method delivers
            // finished text in one go.
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(box, &commit);
            break;
        }
        }
    }

    // Declared before the dialog, so it is destroyed after it and still records while the dialog
    // is being torn down.
    RecordingSeams seams;
    std::unique_ptr<frm_Comp> dialog;
};

// Checks the window's frame and then each control's place. Equal minimum and maximum sizes mean
// that the user cannot resize it.
TEST_F(CompareDialogTest, ControlsSitWhereDesigned) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("比较哈希值"));
    EXPECT_EQ(dialog->size(), QSize(DesignPx(5475), DesignPx(2265)));
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // A widget without an icon of its own reports the application's. A transparent pixel near the
    // middle shows that the dialog has a blank one set instead.
    EXPECT_EQ(dialog->windowIcon().pixmap(16).toImage().pixelColor(8, 8).alpha(), 0);

    // Each row holds the object name, left, top, width, height and caption, in the units DesignPx
    // converts. The four value rows are 300 apart: 180, 480, 780 and 1080.
    dialog_tests::ExpectControls(dialog.get(),
                                 {
                                     {"lblHash(0)", 240, 180, 375, 195, "MD5:", true},
                                     {"txtHash(0)", 900, 180, 4335, 270, ""},
                                     {"lblHash(1)", 240, 480, 450, 195, "SHA1:", true},
                                     {"txtHash(1)", 900, 480, 4335, 270, ""},
                                     {"lblHash(2)", 240, 780, 555, 195, "CRC32:", true},
                                     {"txtHash(2)", 900, 780, 4335, 270, ""},
                                     {"lblComp", 240, 1080, 600, 195, "对比值:", true},
                                     {"txtComp", 900, 1080, 4335, 270, ""},
                                     {"lblType", 240, 1500, 420, 195, "类型:", true},
                                     {"optHash(0)", 960, 1470, 1095, 255, "MD5"},
                                     {"optHash(1)", 2160, 1470, 1095, 255, "SHA1"},
                                     {"optHash(2)", 3360, 1470, 1095, 255, "CRC32"},
                                     {"cmdComp", 900, 1860, 975, 315, "比较"},
                                     {"cmdPaste", 1980, 1860, 975, 315, "粘贴"},
                                     {"cmdClear", 3060, 1860, 975, 315, "清除"},
                                     {"cmdClose", 4140, 1860, 975, 315, "关闭"},
                                 });
}

TEST_F(CompareDialogTest, TheOptionsAreOneGroupLabelledType) {
    Open();
    // Radio buttons exclude one another among siblings, so all three need the same parent; that
    // parent is also what a screen reader announces as the group.
    QWidget* group = Control<QRadioButton>("optHash(0)")->parentWidget();
    for (int k = 1; k < 3; ++k)
        EXPECT_EQ(
            Control<QRadioButton>(qPrintable(QStringLiteral("optHash(%1)").arg(k)))->parentWidget(),
            group);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(group);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Grouping);
    // The spoken name has no colon, although the visible label reads "类型:".
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("类型"));
    // The name could be right without any link to the label, so the group's label relations are
    // searched for lblType itself.
    bool labelled = false;
    for (const auto& [other, relation] : spoken->relations(QAccessible::Label))
        labelled = labelled || other->object() == Control<QLabel>("lblType");
    EXPECT_TRUE(labelled);
    // Still one choice among the three.
    QTest::mouseClick(Control<QRadioButton>("optHash(2)"), Qt::LeftButton);
    EXPECT_FALSE(Control<QRadioButton>("optHash(0)")->isChecked());
    EXPECT_TRUE(Control<QRadioButton>("optHash(2)")->isChecked());
}

// Opens with always-on-top set, which the flag check below relies on.
TEST_F(CompareDialogTest, LoadsValuesFontAndFocus) {
    Open(kUpperValues, true);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(k);
        auto* box = Control<QLineEdit>(qPrintable(QStringLiteral("txtHash(%1)").arg(k)));
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->maxLength(), 255);
        // With the cursor at 0 a value too long for its box shows its beginning, not its end.
        EXPECT_EQ(box->cursorPosition(), 0);
        // The read-only boxes take the button colour as background, which sets them apart from the
        // editable one.
        EXPECT_EQ(box->palette().color(QPalette::Base), box->palette().color(QPalette::Button));
        EXPECT_EQ(box->font().family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(box->font().pointSizeF(), 8.0);
    }
    EXPECT_EQ(Control<QLineEdit>("txtHash(0)")->text(), kUpperValues.md);
    EXPECT_EQ(Control<QLineEdit>("txtHash(1)")->text(), kUpperValues.sha);
    EXPECT_EQ(Control<QLineEdit>("txtHash(2)")->text(), kUpperValues.crc);
    EXPECT_FALSE(Comp()->isReadOnly());
    EXPECT_EQ(Comp()->maxLength(), 255);
    EXPECT_TRUE(Comp()->text().isEmpty());
    EXPECT_TRUE(Control<QRadioButton>("optHash(0)")->isChecked());
    EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(QApplication::focusWidget(), Comp());
    for (const char* name : {"cmdComp", "cmdPaste", "cmdClear", "cmdClose"}) {
        SCOPED_TRACE(name);
        // Push buttons in a QDialog are autoDefault unless told otherwise, and Enter in the value
        // box would then press one of them.
        EXPECT_FALSE(Control<QPushButton>(name)->autoDefault());
        EXPECT_FALSE(Control<QPushButton>(name)->isDefault());
    }
    // Tabbing starts at the value box, goes through options and buttons, and reaches the read-only
    // boxes last.
    EXPECT_EQ(dialog_tests::TabChain(Comp()),
              (std::vector<QString>{"txtComp", "optHash(0)", "optHash(1)", "optHash(2)", "cmdComp",
                                    "cmdPaste", "cmdClear", "cmdClose", "txtHash(0)", "txtHash(1)",
                                    "txtHash(2)"}));
}

// Only the first two names come from the values passed in; the third row stays CRC32.
TEST_F(CompareDialogTest, CaptionsFollowTheCurrentAlgorithms) {
    CompareValues values = kUpperValues;
    values.mdName = QStringLiteral("MD4");
    values.shaName = QStringLiteral("SHA256");
    Open(values);
    EXPECT_EQ(Control<QRadioButton>("optHash(0)")->text(), QStringLiteral("MD4"));
    EXPECT_EQ(Control<QRadioButton>("optHash(1)")->text(), QStringLiteral("SHA256"));
    EXPECT_EQ(Control<QRadioButton>("optHash(2)")->text(), QStringLiteral("CRC32"));
    // The places are the same numbers as with the default names: "SHA256:" is still expected at
    // width 450, like "SHA1:".
    dialog_tests::ExpectControls(dialog.get(),
                                 {
                                     {"lblHash(0)", 240, 180, 375, 195, "MD4:", true},
                                     {"lblHash(1)", 240, 480, 450, 195, "SHA256:", true},
                                     {"lblHash(2)", 240, 780, 555, 195, "CRC32:", true},
                                 });
}

// Each row compares with its own value, whatever the letter case on either side.
TEST_F(CompareDialogTest, EachOptionComparesItsOwnValueIgnoringCase) {
    CompareValues values = kUpperValues;
    // The stored side is lower case for this row and upper case for the first, so case is ignored
    // in both directions.
    values.sha = values.sha.toLower();
    Open(values);
    struct Case {
        QString input;
        int row;
        QString expected;
    };
    // The same text gives a different verdict on another row. Blanks are not trimmed, and a prefix
    // is no match: 31 of the 32 digits count as different.
    const Case cases[] = {
        {values.md.toLower(), 0, kSame},
        {values.md, 0, kSame},
        {values.md, 1, kDifferent},
        {values.md, 2, kDifferent},
        {values.sha.toUpper(), 1, kSame},
        {values.sha, 1, kSame},
        {values.sha, 0, kDifferent},
        {QStringLiteral("00000000"), 2, kSame},
        {QStringLiteral("00000000"), 0, kDifferent},
        {QStringLiteral(" ") + values.md, 0, kDifferent},
        {values.md + QStringLiteral(" "), 0, kDifferent},
        {values.md.left(31), 0, kDifferent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(QStringLiteral("%1 on row %2").arg(c.input).arg(c.row)));
        EXPECT_EQ(CompareWith(c.input, c.row), c.expected);
        // The focus stays on the button that was pressed.
        EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>("cmdComp"));
    }
}

// An empty stored value is compared like any other, so "x" gets a verdict and no prompt. "None"
// has no special meaning either: "none" matches it, while "None " with a blank does not.
TEST_F(CompareDialogTest, EmptyAndMarkerValuesInTheMainWindow) {
    CompareValues values = kUpperValues;
    values.sha = QString();
    values.crc = QStringLiteral("None");
    Open(values);
    EXPECT_EQ(CompareWith(QStringLiteral("x"), 1), kDifferent);
    EXPECT_EQ(CompareWith(QStringLiteral("none"), 2), kSame);
    EXPECT_EQ(CompareWith(QStringLiteral("nONe"), 2), kSame);
    EXPECT_EQ(CompareWith(QStringLiteral("None "), 2), kDifferent);
}

// Unlike a comparison, which leaves the focus on the button, the prompt sends it back to the box.
TEST_F(CompareDialogTest, EmptyInputAsksForAValueAndFocusesTheBox) {
    Open();
    EXPECT_EQ(CompareWith(QString(), 0), QStringLiteral("请先输入对比哈希值"));
    EXPECT_EQ(QApplication::focusWidget(), Comp());
}

TEST_F(CompareDialogTest, EnterComparesOnlyOnTheFocusedButton) {
    Open();
    Comp()->setText(kUpperValues.md);
    QTest::keyClick(Comp(), Qt::Key_Return);
    EXPECT_TRUE(seams.messages.empty()) << "no button is the default one";
    auto* compare = Control<QPushButton>("cmdComp");
    compare->setFocus();
    // The button has to answer Return through its focus, as it is not the default one.
    QTest::keyClick(compare, Qt::Key_Return);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("ok，哈希值相同"));
    EXPECT_TRUE(dialog->isVisible());
    Control<QPushButton>("cmdClose")->setFocus();
    // The keypad's Enter is a key code of its own, apart from Return, so both are covered between
    // the two buttons.
    QTest::keyClick(Control<QPushButton>("cmdClose"), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(CompareDialogTest, PasteReplacesTheValueUnlessTheClipboardIsEmpty) {
    Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    Comp()->setText(QStringLiteral("typed"));
    // Moves the focus off the value box, so finding it there later proves that the paste moved it.
    Control<QPushButton>("cmdClose")->setFocus();

    clipboard->clear();
    Click("cmdPaste");
    EXPECT_EQ(Comp()->text(), QStringLiteral("typed"));
    // With nothing to paste, the focus stays where the click put it.
    EXPECT_EQ(QApplication::focusWidget(), Control<QPushButton>("cmdPaste"));

    clipboard->setText(QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    Click("cmdPaste");
    EXPECT_EQ(Comp()->text(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(QApplication::focusWidget(), Comp());
    EXPECT_EQ(CompareWith(Comp()->text(), 0), kSame);
}

// A line copied with its line break (a terminal's copy of a digest) comes in
// as the value alone; blanks stay and still count.
TEST_F(CompareDialogTest, EveryWayInTakesTheFirstLineWithoutItsBreak) {
    Open();
    const QString md = kUpperValues.md.toLower();
    struct Case {
        QString text;
        QString kept;
    };
    // A blank before the break is kept, so " \n" leaves one trailing space. Of two lines only the
    // first survives: the digest, a break and the second value come in as the digest alone.
    const Case cases[] = {
        {md + QStringLiteral("\n"), md},
        {md + QStringLiteral("\r\n"), md},
        {md + QStringLiteral("\r"), md},
        {md + QStringLiteral("\n") + kUpperValues.sha + QStringLiteral("\n"), md},
        {md + QChar(QChar::LineSeparator), md},
        {md + QStringLiteral(" \n"), md + QStringLiteral(" ")},
        {QStringLiteral("\t") + md, QStringLiteral("\t") + md},
        {md, md},
    };
    // Six ways times eight texts, all in one dialog, so each pass has to clear the box itself.
    for (Way way : {Way::CtrlV, Way::ShiftInsert, Way::ContextMenu, Way::PasteButton, Way::Drop,
                    Way::InputMethod}) {
        for (const Case& c : cases) {
            // Percent-encoding makes the breaks visible in the trace: a line feed shows as %0A.
            SCOPED_TRACE(qPrintable(QStringLiteral("%1: %2").arg(
                QLatin1String(WayName(way)), c.text.toUtf8().toPercentEncoding())));
            // The previous pass ended with a click on the compare button, so the focus has to be
            // brought back as well.
            Comp()->clear();
            Comp()->setFocus();
            BringIn(way, c.text);
            EXPECT_EQ(Comp()->text().toStdString(), c.kept.toStdString());
            // A kept blank or tab makes the value differ from the stored one, so those cases
            // expect the other verdict.
            EXPECT_EQ(PressCompare(0).toStdString(),
                      (c.kept == md ? kSame : kDifferent).toStdString());
        }
    }
}

// The menu's paste is found in Qt's Chinese texts as in its English ones.
TEST_F(CompareDialogTest, TheMenusPasteTakesTheFirstLineInEitherLanguage) {
    for (UiLanguage language : {UiLanguage::Chinese, UiLanguage::English}) {
        // The name function takes a parameter-info object, so one is made up here, outside a
        // parameterised test.
        SCOPED_TRACE(
            caption_check::LanguageName(::testing::TestParamInfo<UiLanguage>(language, 0)));
        // Set up before Open and alive for the whole pass, so the menu's texts and the caption
        // BringIn looks up are in the same language.
        const UiTranslator translation(language);
        Open();
        BringIn(Way::ContextMenu, kUpperValues.md + QStringLiteral("\r\n"));
        EXPECT_EQ(Comp()->text().toStdString(), kUpperValues.md.toStdString());
    }
}

// A paste goes in at the cursor, over the selection, as one undo step; a
// clipboard whose first line is empty pastes nothing but still replaces a
// selection, and the 粘贴 button then keeps the value.
TEST_F(CompareDialogTest, APasteGoesInAtTheCursorAsOneStep) {
    Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    Comp()->setText(QStringLiteral("ab"));
    Comp()->setCursorPosition(1);
    // Pasted at position 1 of "ab", the first line "XY" gives "aXYb" and leaves the cursor at 1 +
    // 2 = 3.
    clipboard->setText(QStringLiteral("XY\nZ"));
    QTest::keyClick(Comp(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Comp()->text(), QStringLiteral("aXYb"));
    EXPECT_EQ(Comp()->cursorPosition(), 3);

    // Selects "XY", which the paste replaces with "Q". A single undo has to bring "XY" back, so
    // removing and inserting may not be two steps.
    Comp()->setSelection(1, 2);
    clipboard->setText(QStringLiteral("Q\r\n"));
    QTest::keyClick(Comp(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Comp()->text(), QStringLiteral("aQb"));
    QTest::keyClick(Comp(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Comp()->text(), QStringLiteral("aXYb"));

    clipboard->setText(QStringLiteral("\nsecond"));
    Click("cmdPaste");
    EXPECT_EQ(Comp()->text(), QStringLiteral("aXYb"));
    // Also drops any selection, so this paste has nothing to replace and the text stays; after
    // selectAll the same paste empties the box.
    Comp()->setCursorPosition(4);
    QTest::keyClick(Comp(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Comp()->text(), QStringLiteral("aXYb"));
    Comp()->selectAll();
    QTest::keyClick(Comp(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Comp()->text().isEmpty());
}

// Middle-click (and Ctrl+Shift+Insert) pastes the first line of the
// selection where the platform has one (X11); elsewhere middle-click pastes
// nothing, as a line edit does.
TEST_F(CompareDialogTest, MiddleClickPastesTheSelectionsFirstLine) {
    Open();
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString md = kUpperValues.md.toLower();
    // The clipboard and the selection hold different texts, so the result shows which of them was
    // pasted.
    clipboard->setText(QStringLiteral("other\n"));
    clipboard->setText(md + QStringLiteral("\n"), QClipboard::Selection);
    QTest::mouseClick(Comp(), Qt::MiddleButton, {}, Comp()->rect().center());
    if (clipboard->supportsSelection()) {
        EXPECT_EQ(Comp()->text(), md);
        EXPECT_EQ(PressCompare(0), kSame);
        // Emptied so that the key paste below cannot pass on the text the middle click left.
        Comp()->clear();
        QTest::keyClick(Comp(), Qt::Key_Insert, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(Comp()->text(), md);
    } else {
        EXPECT_TRUE(Comp()->text().isEmpty());
    }
}

TEST_F(CompareDialogTest, ClearEmptiesAndFocusesTheBox) {
    Open();
    Comp()->setText(QStringLiteral("abc"));
    // The click alone would leave the focus on the button; the dialog has to hand it to the box.
    Click("cmdClear");
    EXPECT_TRUE(Comp()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), Comp());
}

TEST_F(CompareDialogTest, EscCloseButtonAndCloseBoxCloseIt) {
    // 0 is Escape, 1 the close button, 2 the window's own close. Each pass opens a fresh dialog,
    // since the one before is closed.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        Open();
        Comp()->setText(QStringLiteral("abc"));
        if (way == 0)
            QTest::keyClick(Comp(), Qt::Key_Escape);
        else if (way == 1)
            Click("cmdClose");
        else
            dialog->close();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
    }
    // Closing with text still in the box asks nothing.
    EXPECT_TRUE(seams.messages.empty());
}

// Has no state of its own and does not use Open; the parameter is the language.
class CompareDialogInLanguage : public ::testing::TestWithParam<UiLanguage> {};

// With the longest algorithm names in both rows.
TEST_P(CompareDialogInLanguage, EveryCaptionIsWhole) {
    const UiTranslator translation(GetParam());
    for (const char* md : {"MD5", "MD4", "MD2"}) {
        CompareValues values = kUpperValues;
        values.mdName = QString::fromLatin1(md);
        values.shaName = QStringLiteral("SHA512");
        // Built after the translator and destroyed before it on each pass, so the captions are
        // made and measured in the language under test.
        frm_Comp dialog(nullptr, values, false);
        dialog.show();
        SCOPED_TRACE(md);
        caption_check::ExpectEveryCaptionWhole(&dialog);
    }
}

// Two languages with three names each make six dialogs; a failure names its language through
// LanguageName.
INSTANTIATE_TEST_SUITE_P(BothLanguages, CompareDialogInLanguage,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

} // namespace
