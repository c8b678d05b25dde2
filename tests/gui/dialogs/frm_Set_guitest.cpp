/*
 * Drives the options dialog through its widgets and checks what a save or a close does to the
 * shared AppState, the main window, the hash fields, Set.ini and the context-menu launcher. A
 * fixture test prepares the state, calls Open, ticks boxes found by object name, then saves or
 * closes. The state outlives each dialog, so a reopened one starts from what the previous round
 * left, and several tests build on that. The two parameterised suites construct the dialog
 * themselves, once per interface language.
 */
#include "gui/dialogs/frm_Set.h"

#include "gui/toolkit/UiTranslator.h"
#include "settings/AppState.h"
#include "settings/mod_Config.h"
#include "support/CaptionCheck.h"
#include "support/DialogTestKit.h"
#include "support/FileContents.h"
#include "support/ScopedHome.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// HOME and the XDG folders in a temporary folder for one test, so the
// context-menu entry and Set.ini are written there and nowhere else.
class TempHome {
public:
    // The tests take the existence of this file as the sign that the context-menu entry was made,
    // and its absence as the sign that it was removed.
    std::filesystem::path Launcher() const {
        return std::filesystem::path(m_dir.Path()) / ".local/share/quorbix/quorbix-open";
    }
    std::string IniPath() const { return m_dir.File(".config/quorbix/Set.ini"); }

private:
    // Must stay declared before m_scoped, whose initialiser reads the path. Members are destroyed
    // in reverse, so the home override ends while the folder still exists.
    TempDir m_dir;
    ScopedHome m_scoped{m_dir.Path()};
};

// The member order matters at teardown: the dialog goes first, while the state, the main window
// and the fields it was given still exist, and the temporary home goes last.
class OptionsDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        mainWindow.resize(400, 300);
        mainWindow.show();
        // Bound by reference so that the new pointer lands in the array. The main window is the Qt
        // parent and deletes the fields; the array does not own them.
        for (QLineEdit*& field : fields)
            field = new QLineEdit(&mainWindow);
        // One field for each case a save meets: a hash whose letters change case, the "None"
        // marker that must stay as it is, and an empty field.
        fields[0]->setText(QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
        fields[1]->setText(QStringLiteral("None"));
        fields[2]->setText(QString());
    }
    void Open() {
        // The new dialog is built before the assignment deletes the old one. Widget pointers taken
        // from an earlier dialog are dead after this call.
        dialog = std::make_unique<frm_Set>(&mainWindow, state, home.IniPath(),
                                           QList<QLineEdit*>(fields.begin(), fields.end()));
        dialog->show();
    }
    // Looks the box up afresh in the current dialog, so a test can reopen the dialog without
    // holding a stale pointer.
    QCheckBox* Box(const char* name) { return dialog->findChild<QCheckBox*>(QLatin1String(name)); }
    // The click is delivered before this returns, so the effects of saving can be checked on the
    // next line.
    void Save() { QTest::mouseClick(dialog->findChild<QPushButton*>("cmdSave"), Qt::LeftButton); }

    TempHome home;
    QWidget mainWindow;
    std::array<QLineEdit*, 3> fields{};
    AppState state;
    std::unique_ptr<frm_Set> dialog;
};

TEST_F(OptionsDialogTest, ControlsSitWhereDesigned) {
    Open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("选项"));
    EXPECT_EQ(dialog->size(), QSize(DesignPx(2235), DesignPx(2205)));
    // Equal limits mean that the user cannot resize the dialog.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
    const Qt::WindowFlags flags = dialog->windowFlags();
    // Window types share bits, so the masked value is compared whole. Qt::Tool is Popup and Dialog
    // combined, and a splash screen has all of its bits too, so testFlag alone would accept one.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The middle pixel of the 16-pixel icon is fully transparent: the title bar shows a blank
    // icon.
    EXPECT_EQ(dialog->windowIcon().pixmap(16).toImage().pixelColor(8, 8).alpha(), 0);

    dialog_tests::ExpectControls(dialog.get(),
                                 {
                                     {"chkAlwaysOnTop", 240, 240, 1875, 255, "总在最前"},
                                     {"chkAddMenu", 240, 600, 1875, 255, "添加到右键菜单"},
                                     {"chkCalcStr", 240, 960, 1875, 255, "默认为计算字符串"},
                                     {"chkLowerHash", 240, 1320, 1875, 255, "小写哈希值格式"},
                                     {"cmdSave", 720, 1860, 975, 285, "保存"},
                                 });
    EXPECT_EQ(dialog_tests::TabChain(Box("chkAlwaysOnTop")),
              (std::vector<QString>{"chkAlwaysOnTop", "chkAddMenu", "chkCalcStr", "chkLowerHash",
                                    "cmdSave"}));
    // A QPushButton inside a QDialog is autoDefault unless this is turned off, and Return pressed
    // on a box would then save.
    EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdSave")->autoDefault());
    EXPECT_FALSE(dialog->findChild<QPushButton*>("cmdSave")->isDefault());
    // The form keeps the default font.
    EXPECT_EQ(Box("chkAddMenu")->font(), dialog->font());
}

TEST_F(OptionsDialogTest, BoxesAndTopmostFollowTheState) {
    // The rows are opposites, so each box is seen both ticked and unticked. Values alternate
    // within a row to expose a box wired to its neighbour: in the first row chkAddMenu fed from
    // bCalcString would be ticked where false is expected.
    const bool settings[][4] = {{true, false, true, false}, {false, true, false, true}};
    for (const auto& s : settings) {
        SCOPED_TRACE(s[0]);
        state.bAlwaysOnTop = s[0];
        state.bAddMenu = s[1];
        state.bCalcString = s[2];
        state.bLowerHash = s[3];
        Open();
        EXPECT_EQ(Box("chkAlwaysOnTop")->isChecked(), s[0]);
        EXPECT_EQ(Box("chkAddMenu")->isChecked(), s[1]);
        EXPECT_EQ(Box("chkCalcStr")->isChecked(), s[2]);
        EXPECT_EQ(Box("chkLowerHash")->isChecked(), s[3]);
        EXPECT_EQ(dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint), s[0]);
    }
}

TEST_F(OptionsDialogTest, SaveAppliesEverythingAndCloses) {
    // Starts from false so that ticking the box is a real change for the main window.
    state.bAlwaysOnTop = false;
    Open();
    Box("chkAlwaysOnTop")->setChecked(true);
    Box("chkAddMenu")->setChecked(true);
    Box("chkCalcStr")->setChecked(true);
    Box("chkLowerHash")->setChecked(true);
    Save();

    EXPECT_TRUE(state.bAlwaysOnTop);
    EXPECT_TRUE(state.bAddMenu);
    EXPECT_TRUE(state.bCalcString);
    EXPECT_TRUE(state.bLowerHash);
    EXPECT_TRUE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // QWidget::setWindowFlags hides a visible window, so changing the flag that way needs a new
    // show; this catches a save that leaves the main window hidden.
    EXPECT_TRUE(mainWindow.isVisible());
    EXPECT_TRUE(std::filesystem::exists(home.Launcher()));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("d41d8cd98f00b204e9800998ecf8427e"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("None"));
    EXPECT_EQ(fields[2]->text(), QString());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);

    // Unticking and saving again reverses each effect.
    Open();
    // chkCalcStr is left alone in this round. It opens ticked from the state saved above, so
    // bCalcString must still be true afterwards.
    Box("chkAlwaysOnTop")->setChecked(false);
    Box("chkAddMenu")->setChecked(false);
    Box("chkLowerHash")->setChecked(false);
    Save();
    EXPECT_FALSE(state.bAlwaysOnTop);
    EXPECT_FALSE(state.bAddMenu);
    EXPECT_TRUE(state.bCalcString);
    EXPECT_FALSE(state.bLowerHash);
    EXPECT_FALSE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(std::filesystem::exists(home.Launcher()));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));
    EXPECT_EQ(fields[1]->text(), QStringLiteral("None"));
}

// 保存 writes Set.ini there and then, as the close would, all six settings in
// one replace; the close box writes nothing.
TEST_F(OptionsDialogTest, SaveWritesSetIniAtOnce) {
    // The file the program keeps its settings in under this home.
    ASSERT_EQ(IniFilePath({}), home.IniPath());
    state.bAlwaysOnTop = false;
    // No box in the dialog sets these two. Distinct nonzero values show that a save writes them
    // from the state, as MDHashType=2 and SHAHashType=3.
    state.lngMDHashType = 2;
    state.lngSHAHashType = 3;
    Open();
    Box("chkAlwaysOnTop")->setChecked(true);
    // Closing comes before any save, while no file exists yet, so a file found afterwards could
    // only come from the close.
    dialog->close();
    EXPECT_FALSE(std::filesystem::exists(home.IniPath()));

    Open();
    Box("chkAlwaysOnTop")->setChecked(true);
    Box("chkCalcStr")->setChecked(true);
    Save();
    // Compared as whole text, which fixes the section name, the key order, the 1 and 0 spelling
    // and the final newline.
    EXPECT_EQ(ReadAll(home.IniPath()),
              "[Set]\nAlwaysOnTop=1\nAddMenu=0\nCalcString=1\nLowerHash=0\n"
              "MDHashType=2\nSHAHashType=3\n");

    // Just two boxes change here. CalcString=1 in the text below carries over from the previous
    // save through the state.
    Open();
    Box("chkAlwaysOnTop")->setChecked(false);
    Box("chkLowerHash")->setChecked(true);
    Save();
    EXPECT_EQ(ReadAll(home.IniPath()),
              "[Set]\nAlwaysOnTop=0\nAddMenu=0\nCalcString=1\nLowerHash=1\n"
              "MDHashType=2\nSHAHashType=3\n");
    // Replaced whole: no temporary file is left beside it.
    std::vector<std::string> entries;
    // The whole listing is compared, so a leftover under whatever name makes the vector longer and
    // fails the test.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(home.IniPath()).parent_path()))
        entries.push_back(entry.path().filename().string());
    EXPECT_EQ(entries, std::vector<std::string>{"Set.ini"});

    // Read back as the next start reads it.
    AppState next;
    LoadSettings(next, home.IniPath());
    EXPECT_FALSE(next.bAlwaysOnTop);
    EXPECT_TRUE(next.bCalcString);
    EXPECT_TRUE(next.bLowerHash);
    EXPECT_EQ(next.lngSHAHashType, 3);
}

// A log-out ends the program with SIGTERM, which nothing catches: what 保存
// wrote is on disk all the same.
TEST_F(OptionsDialogTest, SaveThenSigtermKeepsTheChange) {
    // A forked copy shares a display server's connection with this process;
    // the offscreen platform has none.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    state.bLowerHash = false;
    Open();
    Box("chkLowerHash")->setChecked(true);
    // The child gets its own copy of the dialog and the state. What its click changes in memory
    // never reaches this process, so the file is the one way the new setting can come back.
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    // The default action is restored so that SIGTERM ends the child at once, with no destructors
    // or exit handlers that could write the settings late. _exit is a fallback that keeps the
    // child from running on into the rest of the test program.
    if (child == 0) {
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdSave"), Qt::LeftButton);
        ::signal(SIGTERM, SIG_DFL);
        ::raise(SIGTERM);
        ::_exit(0);
    }
    int status = 0;
    pid_t done = 0;
    // Polls for about 30 seconds at most, 3000 rounds of 10 ms. waitpid gives 0 while the child
    // runs, its pid once it has ended and -1 on failure; both of the latter end the loop.
    for (int wait = 0; wait < 3000 && done == 0; ++wait) {
        done = ::waitpid(child, &status, WNOHANG);
        if (done == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is killed and then reaped, so that a hung save leaves no process behind.
    if (done == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the saving process did not end";
    }
    // Death by the signal is required. A child that reached _exit(0), or a failed waitpid that
    // left status at 0, does not pass.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    AppState saved;
    LoadSettings(saved, home.IniPath());
    EXPECT_TRUE(saved.bLowerHash);
    // The parent's state still holds the value from before the click, so this checks that an
    // untouched setting went through the file unchanged.
    EXPECT_EQ(saved.bAlwaysOnTop, state.bAlwaysOnTop);
}

TEST_F(OptionsDialogTest, SaveWithoutChangeWritesTheEntryAgain) {
    // The setting is already on while the launcher is missing, so the box opens ticked and the
    // save changes no setting, yet it must still create the file.
    state.bAddMenu = true;
    Open();
    // Opening the dialog must not create the launcher by itself; otherwise the check after Save
    // would prove nothing.
    ASSERT_FALSE(std::filesystem::exists(home.Launcher()));
    Save();
    EXPECT_TRUE(std::filesystem::exists(home.Launcher()));
}

// An entry that cannot be made is said, so the ticked box does not pass for
// one; the choice is kept all the same, as designed, and is on disk before
// the message waits for the user. Removing an entry that is not there says
// nothing.
TEST_F(OptionsDialogTest, AnEntryThatCannotBeMadeIsSaid) {
    // What Set.ini holds while the message is up.
    class SettingsAtMessage : public dialog_tests::RecordingSeams {
    public:
        explicit SettingsAtMessage(std::string ini) : m_ini(std::move(ini)) {}
        // Records the message first, then reads the file at that very moment. Reading after Save
        // returns could not tell a write before the message from one after it.
        void MessageBox(QWidget* parent, const QString& text, const QString& title) override {
            RecordingSeams::MessageBox(parent, text, title);
            LoadSettings(saved, m_ini);
        }
        AppState saved;

    private:
        std::string m_ini;
    } seams(home.IniPath());
    // Takes over from the fixture's home until the test ends. Set.ini still goes to the temporary
    // folder, because the dialog is handed that path directly.
    const ScopedHome nowhere("not/a/home"); // no absolute folder to write into
    Open();
    Box("chkAddMenu")->setChecked(true);
    Save();
    EXPECT_TRUE(state.bAddMenu);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    ASSERT_EQ(seams.messages.size(), 1u);
    EXPECT_EQ(seams.messages[0].text, QStringLiteral("无法添加到右键菜单"));
    // A fresh AppState has bAddMenu false, so true here must have been read from the file while
    // the message was up.
    EXPECT_TRUE(seams.saved.bAddMenu);

    Open();
    Box("chkAddMenu")->setChecked(false);
    Save();
    EXPECT_FALSE(state.bAddMenu);
    // The count is still the one from the first save: the second, which turns the entry off, added
    // no message.
    EXPECT_EQ(seams.messages.size(), 1u);
}

TEST_F(OptionsDialogTest, OnlyTheExactMarkerIsKept) {
    // Only the exact "None" is the marker; other spellings are ordinary text.
    fields[1]->setText(QStringLiteral("none"));
    // With lower case off a save turns hashes to upper case, so "none" visibly becomes "NONE".
    // With it on, the text would look the same whether or not it was taken for the marker.
    state.bLowerHash = false;
    Open();
    Save();
    EXPECT_EQ(fields[1]->text(), QStringLiteral("NONE"));
}

TEST_F(OptionsDialogTest, CloseBoxAppliesNothing) {
    state.bAlwaysOnTop = false;
    Open();
    // A copy, not a reference, so that a change made to the state by closing would show as a
    // difference.
    const AppState before = state;
    Box("chkAlwaysOnTop")->setChecked(true);
    Box("chkAddMenu")->setChecked(true);
    Box("chkCalcStr")->setChecked(true);
    Box("chkLowerHash")->setChecked(true);
    dialog->close();

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_EQ(state.bAlwaysOnTop, before.bAlwaysOnTop);
    EXPECT_EQ(state.bAddMenu, before.bAddMenu);
    EXPECT_EQ(state.bCalcString, before.bCalcString);
    EXPECT_EQ(state.bLowerHash, before.bLowerHash);
    EXPECT_FALSE(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(std::filesystem::exists(home.Launcher()));
    EXPECT_EQ(fields[0]->text(), QStringLiteral("D41D8CD98F00B204E9800998ECF8427E"));

    // Opened again, it shows the old states.
    Open();
    EXPECT_FALSE(Box("chkAlwaysOnTop")->isChecked());
    EXPECT_FALSE(Box("chkLowerHash")->isChecked());
}

TEST_F(OptionsDialogTest, SavingLeavesTheMainWindowInPlaceAndOnScreen) {
    state.bAlwaysOnTop = false;
    mainWindow.move(123, 87);
    const QPoint place = mainWindow.pos();
    // winId creates the native window if there is none yet. A flag change that rebuilt the window
    // would show as a different id below.
    const WId native = mainWindow.winId();
    // The state starts at false, so both rounds really switch the flag, first on and then off.
    for (bool onTop : {true, false}) {
        SCOPED_TRACE(onTop);
        Open();
        Box("chkAlwaysOnTop")->setChecked(onTop);
        Save();
        EXPECT_EQ(mainWindow.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // The widget and its QWindow each keep their own flags, and both must follow: updating one
        // alone would leave the other stale.
        EXPECT_EQ(mainWindow.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        // The same window, never hidden and made again elsewhere.
        EXPECT_EQ(mainWindow.winId(), native);
        EXPECT_TRUE(mainWindow.isVisible());
        EXPECT_EQ(mainWindow.pos(), place);
    }
}

// Where the window system ignores "stay on top" (Wayland), the box shows the
// setting greyed and says why; saving keeps the setting as it was.
class OptionsWithoutOnTop : public ::testing::TestWithParam<UiLanguage> {};

TEST_P(OptionsWithoutOnTop, TheBoxIsGreyedAndSaysWhy) {
    const UiTranslator translation(GetParam());
    const TempHome home;
    QWidget mainWindow;
    for (bool setting : {true, false}) {
        SCOPED_TRACE(setting);
        AppState state;
        state.bAlwaysOnTop = setting;
        // The last argument says whether the window system honours staying on top; false gives the
        // greyed box.
        frm_Set dialog(&mainWindow, state, home.IniPath(), {}, false);
        auto* box = dialog.findChild<QCheckBox*>(QStringLiteral("chkAlwaysOnTop"));
        EXPECT_FALSE(box->isEnabled());
        EXPECT_EQ(box->isChecked(), setting);
        EXPECT_EQ(box->toolTip(), GetParam() == UiLanguage::Chinese
                                      ? QStringLiteral("Wayland 桌面不允许程序让窗口总在最前")
                                      : QStringLiteral("Wayland desktops do not let a program "
                                                       "keep its window on top"));
        // A disabled widget ignores mouse clicks, so the tick stays as it was. Saving after it,
        // for both values of the setting, shows that the greyed box neither clears nor sets it.
        QTest::mouseClick(box, Qt::LeftButton);
        dialog.findChild<QPushButton*>(QStringLiteral("cmdSave"))->click();
        EXPECT_EQ(state.bAlwaysOnTop, setting);
    }
    AppState state;
    // The counterpart: with support present the box is usable and carries no explanation.
    frm_Set usual(&mainWindow, state, home.IniPath(), {}, true);
    EXPECT_TRUE(usual.findChild<QCheckBox*>(QStringLiteral("chkAlwaysOnTop"))->isEnabled());
    EXPECT_TRUE(usual.findChild<QCheckBox*>(QStringLiteral("chkAlwaysOnTop"))->toolTip().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OptionsWithoutOnTop,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

class OptionsDialogInLanguage : public ::testing::TestWithParam<UiLanguage> {};

TEST_P(OptionsDialogInLanguage, EveryCaptionIsWhole) {
    const UiTranslator translation(GetParam());
    QWidget mainWindow;
    AppState state;
    // This dialog is shown but never saved, so the test needs no temporary home.
    frm_Set dialog(&mainWindow, state, std::string(), {});
    // Shown before the check so that style, font and layout are settled when the captions are
    // examined.
    dialog.show();
    caption_check::ExpectEveryCaptionWhole(&dialog);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, OptionsDialogInLanguage,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

} // namespace
