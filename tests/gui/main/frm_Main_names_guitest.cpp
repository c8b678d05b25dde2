// What assistive tools meet: every caption that changes is spoken as it is
// shown, and the byte-mode options act however they are selected.
#include "gui/main/MainWindowKit.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAction>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <utility>

namespace {

// Asks the accessibility layer, not the widget, for the control's name. A control that cannot be
// found or has no interface gives the marker text, so the comparison fails with something readable
// instead of a null dereference.
QString SpokenName(QWidget& window, const QString& name) {
    QAccessibleInterface* control =
        QAccessible::queryAccessibleInterface(window.findChild<QWidget*>(name));
    return control ? control->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

// The controls whose captions change at run time.
const char* const kChangingCaptions[] = {"lblProgress", "fraCalcFile", "fraCalcText",
                                         "cmdType",     "lblMain(0)",  "lblMain(1)"};

class SpokenNamesTest : public MainWindowTest {};

TEST_F(SpokenNamesTest, EveryChangingCaptionIsSpokenAsShown) {
    const std::string file = dir.Write("a.bin", std::string(500, 'q'));
    // The second ini starts the window with other algorithm choices, so captions set from the
    // settings at opening are compared as well as those changed later by a menu.
    for (const char* ini : {"", "[Set]\nMDHashType=2\nSHAHashType=3\n"}) {
        SCOPED_TRACE(ini);
        WriteIni(ini);
        frm_Main& w = Open();
        auto choose = [&w](const char* menu, int item) {
            Find<QMenu>(w, QString::fromLatin1(menu))->actions()[item]->trigger();
            Settle(w);
        };
        // The steps share one window and depend on their order: cmdType toggles the page, so its
        // second click returns to the file page, and the last two menu choices need the file
        // hashed before them.
        const std::vector<std::pair<const char*, std::function<void()>>> steps = {
            {"opened", [] {}},
            {"text page", [&] { Click(w, QStringLiteral("cmdType")); }},
            {"typed",
             [&] { QTest::keyClicks(w.findChild<QWidget*>(QStringLiteral("txtString")), "abc"); }},
            {"MD4 chosen", [&] { choose("mnuMDHash", 1); }},
            {"SHA256 chosen", [&] { choose("mnuSHAHash", 1); }},
            {"file page", [&] { Click(w, QStringLiteral("cmdType")); }},
            {"a file hashed",
             [&] {
                 // A fatal assertion leaves only this lambda; the loop below still compares the
                 // captions for the step.
                 ASSERT_TRUE(w.ShellCalcFileHash(file));
                 Settle(w);
             }},
            {"SHA512 chosen with a file shown", [&] { choose("mnuSHAHash", 3); }},
            {"MD5 chosen with a file shown", [&] { choose("mnuMDHash", 0); }},
        };
        for (const auto& [step, act] : steps) {
            SCOPED_TRACE(step);
            act();
            // All six captions are compared after each step, including those the step has no
            // reason to change, so a spoken name left behind by an earlier step shows up.
            for (const char* name : kChangingCaptions) {
                SCOPED_TRACE(name);
                const QString control = QString::fromLatin1(name);
                EXPECT_EQ(SpokenName(w, control).toStdString(), Text(w, control).toStdString());
            }
        }
    }
}

// Selects the option by accessibility action, by click and by setChecked, and expects the mode
// flag, the MD5 and the run count to follow each time.
TEST_F(SpokenNamesTest, ByteModeFollowsTheOptionHoweverItIsSelected) {
    frm_Main& w = Open();
    Click(w, QStringLiteral("cmdType"));
    QTest::keyClicks(w.findChild<QWidget*>(QStringLiteral("txtString")), "abc");
    auto* unicode = Find<QRadioButton>(w, QStringLiteral("optChar(1)"));
    // Taken after the typing, so the runs caused by entering "abc" are not counted.
    int runs = w.TextHashRuns();

    // An assistive tool toggles the option; it does not click it.
    QAccessibleInterface* option = QAccessible::queryAccessibleInterface(unicode);
    ASSERT_NE(option, nullptr);
    ASSERT_NE(option->actionInterface(), nullptr);
    ASSERT_TRUE(option->actionInterface()->actionNames().contains(
        QAccessibleActionInterface::toggleAction()));
    option->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(unicode->isChecked());
    EXPECT_TRUE(w.Window().bUnicodeText);
    // The MD5 of "abc" as UTF-16LE, the six bytes 61 00 62 00 63 00. Line for line the ANSI value
    // further down is that of the three bytes 61 62 63.
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("CE1473CF80C6B3FDA8E3DFC006ADC315"));
    EXPECT_EQ(w.TextHashRuns(), runs + 1);

    // A click computes once; a click on the option already selected changes nothing.
    runs = w.TextHashRuns();
    Click(w, QStringLiteral("optChar(0)"));
    EXPECT_FALSE(w.Window().bUnicodeText);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    EXPECT_EQ(w.TextHashRuns(), runs + 1);
    Click(w, QStringLiteral("optChar(0)"));
    EXPECT_EQ(w.TextHashRuns(), runs + 1);

    // Set by the program, as the design's option button is when its value is set.
    unicode->setChecked(true);
    EXPECT_TRUE(w.Window().bUnicodeText);
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("CE1473CF80C6B3FDA8E3DFC006ADC315"));
    // Counted from the value taken before the two clicks: one run for the first click, none for
    // the repeated one, one for setChecked.
    EXPECT_EQ(w.TextHashRuns(), runs + 2);
}

} // namespace
