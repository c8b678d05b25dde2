// The main window as it opens: every control's place, caption and name, the
// tab order, the menus after Set.ini, Set.ini at close, and the key filter.
#include "gui/main/MainWindowKit.h"
#include "platform/ProfileFile.h"
#include "support/DesignPixels.h"

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QScreen>
#include <QTest>

#include <cmath>

namespace {

// One row per control, with left and top measured from the named parent and not from the window.
// They are doubles because centring gives half twips.
struct ControlDesign {
    const char* name;
    const char* parent;
    double left, top, width, height; // twips; width 0: an auto-size label
    // Null means that the caption is not compared, as for picProgress; an empty string means that
    // the control must show no text.
    const char* caption;
};

// Places as designed; the three file-page row names are centred in their
// boxes at start-up, (975 - 720) / 2 = 127.5 twips from the left.
const ControlDesign kDesign[] = {
    {"fraHash", "frm_Main", 60, 60, 6735, 1515, "哈希值"},
    {"fraMain(0)", "fraHash", 120, 210, 735, 375, ""},
    {"lblMain(0)", "fraMain(0)", 120, 120, 0, 0, "MD5"},
    {"cmdMDType", "fraHash", 900, 300, 195, 285, ">"},
    {"txtMd5", "fraHash", 1200, 300, 4995, 285, ""},
    {"cmdCopyHash(0)", "fraHash", 6240, 300, 315, 285, ">"},
    {"fraMain(1)", "fraHash", 120, 570, 735, 375, ""},
    {"lblMain(1)", "fraMain(1)", 120, 120, 0, 0, "SHA1"},
    {"cmdSHAType", "fraHash", 900, 660, 195, 285, ">"},
    {"txtSha1", "fraHash", 1200, 660, 4995, 285, ""},
    {"cmdCopyHash(1)", "fraHash", 6240, 660, 315, 285, ">"},
    {"fraMain(2)", "fraHash", 120, 930, 975, 375, ""},
    {"lblMain(2)", "fraMain(2)", 120, 120, 0, 0, "CRC32"},
    {"txtCrc32", "fraHash", 1200, 1020, 4995, 285, ""},
    {"cmdCopyHash(2)", "fraHash", 6240, 1020, 315, 285, ">"},
    {"fraCalcFile", "frm_Main", 60, 1620, 6735, 1515, "计算文件哈希"},
    {"fraMain(3)", "fraCalcFile", 120, 210, 975, 375, ""},
    {"lblMain(3)", "fraMain(3)", 127.5, 120, 0, 0, "文    件"},
    {"txtFileName", "fraCalcFile", 1200, 300, 5355, 285, ""},
    {"fraMain(4)", "fraCalcFile", 120, 570, 975, 375, ""},
    {"lblMain(4)", "fraMain(4)", 127.5, 120, 0, 0, "创建时间"},
    {"txtCreateTime", "fraCalcFile", 1200, 660, 5355, 285, ""},
    {"fraMain(5)", "fraCalcFile", 120, 930, 975, 375, ""},
    {"lblMain(5)", "fraMain(5)", 127.5, 120, 0, 0, "修改时间"},
    {"txtModifyTime", "fraCalcFile", 1200, 1020, 5355, 285, ""},
    {"fraCalcText", "frm_Main", 60, 1620, 6735, 1515, "计算字符串哈希"},
    {"txtString", "fraCalcText", 120, 240, 6495, 915, ""},
    {"cmdClear", "fraCalcText", 120, 1200, 795, 255, "清除"},
    {"cmdPaste", "fraCalcText", 1020, 1200, 795, 255, "粘贴"},
    {"optChar(0)", "fraCalcText", 2100, 1230, 795, 195, "ANSI"},
    {"optChar(1)", "fraCalcText", 3060, 1230, 1035, 195, "Unicode"},
    {"picProgress", "frm_Main", 60, 3233, 5775, 195, nullptr},
    {"lblProgress", "frm_Main", 5940, 3240, 0, 0, "完成"},
    {"cmdOpen", "frm_Main", 60, 3600, 975, 315, "打开..."},
    {"cmdCopy", "frm_Main", 1140, 3600, 975, 315, "复制"},
    {"cmdCompare", "frm_Main", 2220, 3600, 975, 315, "比较"},
    {"cmdSet", "frm_Main", 3300, 3600, 975, 315, "选项"},
    {"cmdType", "frm_Main", 4380, 3600, 1335, 315, "计算字符串>"},
    {"cmdAbout", "frm_Main", 5820, 3600, 975, 315, "关于"},
};

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class MainLayoutTest : public MainWindowTest {};

TEST_F(MainLayoutTest, EveryControlHasItsPlaceCaptionNameAndFont) {
    frm_Main& w = Open();
    for (const ControlDesign& design : kDesign) {
        SCOPED_TRACE(design.name);
        const QString name = QString::fromUtf8(design.name);
        // The plain lookup gives null for a missing control, which the ASSERT below reports under
        // the control's name before anything is dereferenced.
        auto* control = w.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        // Positions are relative to the parent, so the place below means something only when the
        // parent is the designed one.
        EXPECT_EQ(control->parentWidget()->objectName(), QString::fromLatin1(design.parent));
        // The description carries the design name, while the spoken name just has to exist, since
        // its wording differs from control to control.
        EXPECT_EQ(control->accessibleDescription(), name);
        EXPECT_FALSE(control->accessibleName().isEmpty());
        EXPECT_EQ(control->pos(), QPoint(DesignPx(design.left), DesignPx(design.top)));
        if (design.width > 0) {
            EXPECT_EQ(control->size(), QSize(DesignPx(design.width), DesignPx(design.height)));
        } else { // auto-size: as large as its caption, nothing cut
            // The label may be wider than its hint, which lets the font in use decide the exact
            // width, but never narrower, or the caption would be cut.
            EXPECT_GE(control->width(), control->sizeHint().width());
        }
        if (design.caption) {
            EXPECT_EQ(Text(w, name), QString::fromUtf8(design.caption));
        }
        EXPECT_EQ(control->font().family(), QStringLiteral("Tahoma"));
        EXPECT_EQ(control->font().pointSizeF(), 8.0);
        EXPECT_FALSE(control->font().bold() || control->font().italic());
    }
    // These buttons are all captioned ">", so the tool tip is what tells the user that they copy.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Find<QWidget>(w, QStringLiteral("cmdCopyHash(%1)").arg(i))->toolTip(),
                  QStringLiteral("复制"));
    // The window's line edits are for showing values. This sweep also catches a field added later
    // that was left open to typing.
    for (auto* field : w.findChildren<QLineEdit*>())
        EXPECT_TRUE(field->isReadOnly()) << field->objectName().toStdString();
    // With either flag set, Enter could press a button that the user did not choose.
    for (auto* button : w.findChildren<QPushButton*>())
        EXPECT_FALSE(button->isDefault() || button->autoDefault())
            << button->objectName().toStdString();
}

TEST_F(MainLayoutTest, FirstStartShowsTheFilePageFixedAndCentred) {
    frm_Main& w = Open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Quorbix 0.1.0"));
    EXPECT_EQ(w.size(), QSize(457, 266));
    // Equal limits are what make the window fixed: there is no size left to drag it to.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    // There is no Set.ini here, so staying on top is the default, in agreement with the
    // AlwaysOnTop=1 that the first close writes.
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QPoint screenCentre = w.screen()->availableGeometry().center();
    // Within the window frame's width (unknown until the window is mapped).
    EXPECT_LE((w.geometry().center() - screenCentre).manhattanLength(), 6);

    // Both pages are designed at the same place, so just one of them may be visible at a time.
    EXPECT_TRUE(Find<QWidget>(w, QStringLiteral("fraCalcFile"))->isVisible());
    EXPECT_FALSE(Find<QWidget>(w, QStringLiteral("fraCalcText"))->isVisible());
    for (const char* field :
         {"txtMd5", "txtSha1", "txtCrc32", "txtFileName", "txtCreateTime", "txtModifyTime"})
        EXPECT_EQ(Text(w, QString::fromLatin1(field)), QString()) << field;
    EXPECT_EQ(Bar(w).FilledTo(), 0.0);
    EXPECT_TRUE(Find<QRadioButton>(w, QStringLiteral("optChar(0)"))->isChecked());
}

// Both pages' controls, in reading order; Tab passes over the page behind.
TEST_F(MainLayoutTest, TheFocusChainHoldsBothPagesInReadingOrder) {
    frm_Main& w = Open();
    const QStringList expected = {
        "cmdMDType",      "txtMd5",    "cmdCopyHash(0)", "cmdSHAType",  "txtSha1",
        "cmdCopyHash(1)", "txtCrc32",  "cmdCopyHash(2)", "txtFileName", "txtCreateTime",
        "txtModifyTime",  "txtString", "cmdClear",       "cmdPaste",    "optChar(0)",
        "optChar(1)",     "cmdOpen",   "cmdCopy",        "cmdCompare",  "cmdSet",
        "cmdType",        "cmdAbout"};
    QStringList chain;
    QWidget* start = Find<QWidget>(w, QStringLiteral("cmdMDType"));
    QWidget* control = start;
    // The focus chain is a ring, so the walk ends when it is back at its start. Testing after the
    // step lets the first control be counted before that comparison.
    do {
        // The ring also holds widgets that Tab does not stop at, widgets of other windows such as
        // menus, and unnamed inner parts of controls. Hidden controls pass the filter, which is
        // how the text page gets into the list.
        if ((control->focusPolicy() & Qt::TabFocus) && control->window() == &w &&
            !control->objectName().isEmpty())
            chain << control->objectName();
        control = control->nextInFocusChain();
    } while (control != start);
    EXPECT_EQ(chain, expected);
}

// A Set.ini text with the item that must be checked in each menu and the row name that must go
// with it.
struct MenuCase {
    const char* ini;
    int mdChecked;
    int shaChecked;
    const char* mdLabel;
    const char* shaLabel;
};

TEST_F(MainLayoutTest, MenusAndRowNamesFollowSetIni) {
    // Numbers outside a menu fall back to item 0: MD has items 0 to 2, so 3 and 7 both give MD5,
    // and -1 gives SHA1. The SHA numbers 9 and 12 are within its 0 to 14 and are kept.
    const MenuCase cases[] = {
        {"[Set]\nMDHashType=2\nSHAHashType=3\n", 2, 3, "MD2", "SHA512"},
        {"[Set]\nMDHashType=3\nSHAHashType=-1\n", 0, 0, "MD5", "SHA1"},
        {"[Set]\nMDHashType=7\nSHAHashType=1\n", 0, 1, "MD5", "SHA256"},
        {"[Set]\nMDHashType=1\nSHAHashType=9\n", 1, 9, "MD4", "BLAKE2b-512"},
        {"[Set]\nMDHashType=0\nSHAHashType=12\n", 0, 12, "MD5", "BLAKE3"},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.ini);
        // Must come before Open(), because the window takes its choices from the file as it opens.
        WriteIni(c.ini);
        frm_Main& w = Open();
        EXPECT_EQ(Text(w, QStringLiteral("lblMain(0)")), QString::fromLatin1(c.mdLabel));
        EXPECT_EQ(Text(w, QStringLiteral("lblMain(1)")), QString::fromLatin1(c.shaLabel));
        // The name is read whole inside its box, and the box, the menu button
        // and the value field stand side by side ("BLAKE2b-512" widens its box).
        for (int row = 0; row < 2; ++row) {
            SCOPED_TRACE(row);
            auto* label = Find<QLabel>(w, QStringLiteral("lblMain(%1)").arg(row));
            auto* box = Find<QWidget>(w, QStringLiteral("fraMain(%1)").arg(row));
            auto* button = Find<QWidget>(w, row == 0 ? QStringLiteral("cmdMDType")
                                                     : QStringLiteral("cmdSHAType"));
            auto* field =
                Find<QWidget>(w, row == 0 ? QStringLiteral("txtMd5") : QStringLiteral("txtSha1"));
            EXPECT_GE(label->width(), label->sizeHint().width());
            // right() is the last pixel inside the rectangle, x + width - 1. A label at 10 that is
            // 40 wide ends at 49 and just fits a box 50 wide, so "less than" is the exact test.
            EXPECT_LT(label->geometry().right(), box->width());
            EXPECT_LT(box->geometry().right(), button->x());
            EXPECT_LT(button->geometry().right(), field->x());
        }
        auto* md = Find<QMenu>(w, QStringLiteral("mnuMDHash"));
        auto* sha = Find<QMenu>(w, QStringLiteral("mnuSHAHash"));
        // An ASSERT, since the loops below index the list and must not run past its end.
        ASSERT_EQ(md->actions().size(), 3);
        // The designed four, a separator, then the algorithms lists also use.
        const QList<QAction*> shaItems = sha->actions();
        // Four designed items, one separator and eleven more make 16 actions, of which 15 can be
        // chosen.
        ASSERT_EQ(shaItems.size(), 16);
        EXPECT_TRUE(shaItems[4]->isSeparator());
        QList<QAction*> shaChoices = shaItems;
        // With the separator gone, the position equals the algorithm number again: number 4 is
        // action 5 of the menu but choice 4 here.
        shaChoices.removeAt(4);
        EXPECT_EQ(md->title(), QStringLiteral("MDHash"));
        EXPECT_EQ(sha->title(), QStringLiteral("SHAHash"));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(md->actions()[i]->objectName(), QStringLiteral("mnuMDType(%1)").arg(i));
            EXPECT_EQ(md->actions()[i]->isChecked(), i == c.mdChecked) << i;
            EXPECT_TRUE(md->actions()[i]->isEnabled());
        }
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(shaChoices[i]->objectName(), QStringLiteral("mnuSHAType(%1)").arg(i));
            // The expected text comes from the same table that names the digests, so menu and
            // table cannot drift apart in order or wording.
            EXPECT_EQ(shaChoices[i]->text(),
                      QString::fromLatin1(SelectDigest(HashRow::SHA, i).name));
            EXPECT_EQ(shaChoices[i]->isChecked(), i == c.shaChecked) << i;
        }
        // Its button pops the menu up; choosing moves the check mark.
        Click(w, QStringLiteral("cmdSHAType"));
        EXPECT_TRUE(sha->isVisible());
        // Choice 2 is checked in none of the cases at the start, so the check mark has to move
        // each time.
        shaChoices[2]->trigger();
        // trigger() acts on the item without closing the popup, which would otherwise stay open
        // into the next case.
        sha->hide();
        EXPECT_EQ(Text(w, QStringLiteral("lblMain(1)")), QStringLiteral("SHA384"));
        for (int i = 0; i < 15; ++i)
            EXPECT_EQ(shaChoices[i]->isChecked(), i == 2) << i;
    }
}

// Whatever the SHA row shows, the three values start at one x after the
// widest row name, and no name runs under its row's menu button or field.
TEST_F(MainLayoutTest, TheThreeValueFieldsStartInLineWhateverTheAlgorithm) {
    frm_Main& w = Open();
    QList<QAction*> shaChoices = Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions();
    // Drops separators wherever they stand, so each remaining entry is an algorithm that can be
    // triggered.
    shaChoices.removeIf([](const QAction* item) { return item->isSeparator(); });
    const char* const fields[] = {"txtMd5", "txtSha1", "txtCrc32"};
    const int designedLeft = DesignPx(1200);
    int widest = 0;
    for (QAction* choice : shaChoices) {
        SCOPED_TRACE(choice->text().toStdString());
        choice->trigger();
        Settle(w);
        // Stops when the row does not show the chosen name, since the measurements below would
        // then belong to another algorithm.
        ASSERT_EQ(Text(w, QStringLiteral("lblMain(1)")), choice->text());
        const int left = Find<QWidget>(w, QStringLiteral("txtMd5"))->x();
        EXPECT_GE(left, designedLeft);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            auto* field = Find<QWidget>(w, QString::fromLatin1(fields[row]));
            auto* label = Find<QLabel>(w, QStringLiteral("lblMain(%1)").arg(row));
            auto* box = Find<QWidget>(w, QStringLiteral("fraMain(%1)").arg(row));
            EXPECT_EQ(field->x(), left);
            // Each field still ends where its copy button begins.
            EXPECT_LT(field->geometry().right(),
                      Find<QWidget>(w, QStringLiteral("cmdCopyHash(%1)").arg(row))->x());
            EXPECT_GE(label->width(), label->sizeHint().width());
            EXPECT_LT(label->geometry().right(), box->width());
            // Label positions count from the box, button positions from the frame around both.
            // Adding the box's x brings the end of the name into the frame's terms: a box at 8
            // with a label ending at 45 gives 53.
            const int nameEnd = box->x() + label->geometry().right();
            // The first two rows have a menu button between name and field. The CRC32 row has
            // none, so its box is measured against the field itself.
            if (row < 2) {
                auto* button = Find<QWidget>(w, row == 0 ? QStringLiteral("cmdMDType")
                                                         : QStringLiteral("cmdSHAType"));
                EXPECT_LT(box->geometry().right(), button->x());
                EXPECT_LT(nameEnd, button->x());
                EXPECT_LT(button->geometry().right(), field->x());
                // The two menu buttons keep one column as well, even when just one of the rows has
                // a long name.
                EXPECT_EQ(button->x(), Find<QWidget>(w, QStringLiteral("cmdMDType"))->x());
            } else {
                EXPECT_LT(box->geometry().right(), field->x());
            }
        }
        // Keeps the largest shift seen, to prove after the loop that at least one name was long
        // enough to move the fields.
        widest = std::max(widest, left);
    }
    // The longest names did move the fields; a designed one puts them back.
    EXPECT_GT(widest, designedLeft);
    // The first choice is SHA1, a short name, so the shift has to be undone completely and not
    // merely stop growing.
    shaChoices.front()->trigger();
    Settle(w);
    for (const char* name : fields)
        EXPECT_EQ(Find<QWidget>(w, QString::fromLatin1(name))->x(), designedLeft) << name;
}

TEST_F(MainLayoutTest, CalcStringOpensOnTheTextPage) {
    WriteIni("[Set]\nCalcString=1\n");
    frm_Main& w = Open();
    EXPECT_TRUE(Find<QWidget>(w, QStringLiteral("fraCalcText"))->isVisible());
    EXPECT_EQ(Text(w, QStringLiteral("cmdType")), QStringLiteral("计算文件>"));
    // This is the MD5 of empty input: the text page hashes its box on opening, although nothing
    // has been typed.
    EXPECT_EQ(Text(w, QStringLiteral("txtMd5")),
              QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    // The user can type at once, without clicking into the box first.
    EXPECT_EQ(w.focusWidget(), Find<QWidget>(w, QStringLiteral("txtString")));
}

TEST_F(MainLayoutTest, FirstCloseWritesTheDefaults) {
    frm_Main& w = Open();
    // No Set.ini was written beforehand, so the values read below are the window's own defaults,
    // saved as it closes.
    EXPECT_TRUE(w.close());
    for (const auto& [key, value] :
         std::initializer_list<std::pair<const char*, int>>{{"AlwaysOnTop", 1},
                                                            {"AddMenu", 0},
                                                            {"CalcString", 0},
                                                            {"LowerHash", 0},
                                                            {"MDHashType", 0},
                                                            {"SHAHashType", 0}}) {
        // -99 would show a key that is missing.
        EXPECT_EQ(ProfileFile::GetInt("Set", key, -99, IniPath()), value) << key;
    }
}

TEST_F(MainLayoutTest, CloseKeepsOtherSectionsAndCommentsAndSavesMenuChoices) {
    // AlwaysOnTop=7 is a value the window does not write itself: it counts as on and is saved as
    // 1. MDHashType=2 is left alone and has to come back unchanged.
    WriteIni("; kept comment\n[Other]\nColour=blue\n[Set]\nAlwaysOnTop=7\nMDHashType=2\n");
    frm_Main& w = Open();
    // Action 1 stands before the separator, so its position is also the number expected in
    // SHAHashType.
    Find<QMenu>(w, QStringLiteral("mnuSHAHash"))->actions()[1]->trigger();
    Settle(w);
    EXPECT_TRUE(w.close());
    // Read as raw text, because a comment has no section or key by which it could be asked for.
    const std::string ini = ReadFile(IniPath());
    EXPECT_NE(ini.find("; kept comment"), std::string::npos) << ini;
    EXPECT_NE(ini.find("[Other]"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Colour=blue"), std::string::npos) << ini;
    EXPECT_EQ(ProfileFile::GetInt("Set", "AlwaysOnTop", -99, IniPath()), 1);
    EXPECT_EQ(ProfileFile::GetInt("Set", "MDHashType", -99, IniPath()), 2);
    EXPECT_EQ(ProfileFile::GetInt("Set", "SHAHashType", -99, IniPath()), 1);
}

// Records the F4 presses that reach a control.
class KeyRecorder : public QObject {
public:
    // Returning false lets the key go on, so the recorder counts without changing what the control
    // does. Qt runs filters on the application before those on the control, and a later filter on
    // the control before earlier ones, so the recorder misses only a press stopped on its way
    // there.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_F4)
            ++f4Seen;
        return false;
    }
    int f4Seen = 0;
};

TEST_F(MainLayoutTest, F4WithAModifierIsSwallowedEverywhere) {
    frm_Main& w = Open();
    // Keys come to the active window, as they do on a desktop.
    w.activateWindow();
    // Activation is answered by the window system some time later. Keys sent before that would not
    // test what a user's key press does.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    const Qt::KeyboardModifiers modifiers[] = {
        Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier,
        Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier};
    // An editable box, a read-only field and a button, since each kind of control treats keys in
    // its own way.
    for (const char* name : {"txtString", "txtMd5", "cmdOpen"}) {
        SCOPED_TRACE(name);
        QWidget* control = Find<QWidget>(w, QString::fromLatin1(name));
        // New for each control, so its count starts from 0.
        KeyRecorder recorder;
        control->installEventFilter(&recorder);
        for (Qt::KeyboardModifiers held : modifiers)
            QTest::keyClick(control, Qt::Key_F4, held);
        EXPECT_EQ(recorder.f4Seen, 0);
        // The counter-check: a plain F4 must arrive. It shows that the recorder works and that the
        // zero above is due to the modifiers.
        QTest::keyClick(control, Qt::Key_F4);
        EXPECT_EQ(recorder.f4Seen, 1);
        // Taken off while the recorder still exists; it goes out of scope at the end of this pass.
        control->removeEventFilter(&recorder);
    }
    // The presses included Alt+F4, which commonly closes a window, so staying visible shows that
    // it had no such effect.
    EXPECT_TRUE(w.isVisible());
}

} // namespace
