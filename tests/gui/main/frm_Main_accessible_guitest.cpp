// What assistive tools read of the main window: a frame, not a filler; a
// progress bar with a value that moves during a run and the pass under way;
// while a run goes on, how to stop it; a verdict mark that is an image named
// by the verdict, not a button.
#include "gui/main/MainWindowKit.h"
#include "support/ReadHold.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QToolButton>

#include <functional>
#include <set>
#include <string>

#include <unistd.h>

namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;

QAccessibleInterface* Spoken(QObject* object) {
    return QAccessible::queryAccessibleInterface(object);
}

using MainAccessibleTest = MainWindowTest;

// A tap that runs a check after each caption, box and point where a run
// lets events through, as the window has shown them.
class SamplingProgress : public RecordingTap {
public:
    void SetCaption(const std::string& utf8Caption) override {
        RecordingTap::SetCaption(utf8Caption);
        if (utf8Caption != "完成")
            Sample();
    }
    void DrawBox(double xTwips) override {
        RecordingTap::DrawBox(xTwips);
        Sample();
    }
    void Pump() override {
        RecordingTap::Pump();
        Sample();
    }
    std::function<void()> onSample;

private:
    void Sample() {
        if (onSample)
            onSample();
    }
};

TEST_F(MainAccessibleTest, TheWindowIsAFrame) {
    frm_Main& w = Open();
    ASSERT_NE(Spoken(&w), nullptr);
    EXPECT_EQ(Spoken(&w)->role(), QAccessible::Window);
    EXPECT_EQ(Spoken(&w)->text(QAccessible::Name), w.windowTitle());
}

TEST_F(MainAccessibleTest, TheProgressBarGivesItsValueAndPassAndSaysHowToStop) {
    // A digest pass draws a box every 16 MiB: 25, 50 and 75 before the fill.
    const std::string big = dir.WritePattern("big.bin", 64 * kMiB);
    frm_Main& w = Open();
    ProgressBar& bar = Bar(w);
    QAccessibleInterface* spoken = Spoken(&bar);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::ProgressBar);
    QAccessibleValueInterface* value = spoken->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("picProgress"));
    EXPECT_TRUE(bar.toolTip().isEmpty());

    // What a screen reader would read at each point where the run lets
    // events through.
    std::set<int> values;
    std::set<std::string> names;
    std::set<std::string> hints;
    SamplingProgress sampling;
    sampling.onSample = [&] {
        values.insert(value->currentValue().toInt());
        // A slow machine's read is long enough to tell its speed after these
        // (ALongReadTellsItsSpeed).
        names.insert(
            spoken->text(QAccessible::Name).section(QStringLiteral("，"), 0, 1).toStdString());
        hints.insert(spoken->text(QAccessible::Description).toStdString() + " | " +
                     bar.toolTip().section(QLatin1Char('\n'), -1).toStdString());
    };
    w.SetProgressTap(&sampling);
    ASSERT_TRUE(w.ShellCalcFileHash(big));
    Settle(w);
    EXPECT_TRUE(values.count(25) && values.count(50) && values.count(75))
        << ::testing::PrintToString(values);
    EXPECT_GT(*values.rbegin(), *values.begin());
    EXPECT_EQ(names, (std::set<std::string>{"进度，计算MD5", "进度，计算SHA", "进度，计算CRC32"}));
    EXPECT_EQ(hints, std::set<std::string>{"按 Esc 停止 | 按 Esc 停止"});
    // The run over, the bar is itself again.
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度"));
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("picProgress"));
    EXPECT_TRUE(bar.toolTip().isEmpty());
    EXPECT_EQ(value->currentValue().toInt(), 100);
}

// During a long read the bar's tool tip and spoken name tell the speed and
// the time left, worded as the file list words them, even while the read is
// stalled; the designed caption and the description keep their words.
TEST_F(MainAccessibleTest, ALongReadTellsItsSpeedInTheToolTipAndTheSpokenName) {
    const std::string big = dir.WritePattern("big.bin", 64 * kMiB);
    frm_Main& w = Open();
    ProgressBar& bar = Bar(w);
    QAccessibleInterface* spoken = Spoken(&bar);
    ASSERT_NE(spoken, nullptr);
    ReadHold hold(big, 32 * kMiB);
    ASSERT_TRUE(w.ShellCalcFileHash(big));
    QElapsedTimer clock;
    clock.start();
    while (!(hold.Holding() && bar.toolTip().contains(QStringLiteral("/s"))) &&
           clock.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(hold.Holding());
    const QRegularExpression speed(QStringLiteral("^[0-9.,]+ [KMG]?i?B/s，剩余 \\d+:\\d\\d$"));
    const QStringList tip = bar.toolTip().split(QLatin1Char('\n'));
    ASSERT_EQ(tip.size(), 2) << bar.toolTip().toStdString();
    EXPECT_TRUE(speed.match(tip[0]).hasMatch()) << tip[0].toStdString();
    EXPECT_EQ(tip[1], QStringLiteral("按 Esc 停止"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度，计算MD5，") + tip[0]);
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("按 Esc 停止"));
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("计算MD5"));

    hold.Release();
    Settle(w);
    EXPECT_EQ(Text(w, QStringLiteral("lblProgress")), QStringLiteral("完成"));
    EXPECT_TRUE(bar.toolTip().isEmpty());
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度"));
}

TEST_F(MainAccessibleTest, AVerdictMarkIsAnImageNamedByTheVerdict) {
    const std::string file = dir.Write("file.iso", "abc");
    dir.Write("MD5SUMS", Digest(HashRow::MD, 0, file) + "  file.iso\n");
    frm_Main& w = Open();
    ASSERT_TRUE(w.ShellCalcFileHash(file));
    Settle(w);
    auto* field = Find<QLineEdit>(w, QStringLiteral("txtMd5"));
    QToolButton* mark = nullptr;
    for (QToolButton* button : field->findChildren<QToolButton*>())
        if (button->isVisible())
            mark = button;
    ASSERT_NE(mark, nullptr);
    QAccessibleInterface* spoken = Spoken(mark);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::Graphic);
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("与 MD5SUMS 一致"));
    EXPECT_EQ(spoken->actionInterface() ? spoken->actionInterface()->actionNames().size() : 0, 0);
}

// Scripts learn how a run ended from a hidden label in words no translation
// touches, found over the accessibility bus by its object name.
TEST_F(MainAccessibleTest, TheRunsEndIsReadFromAHiddenStateLabel) {
    const std::string file = dir.Write("a.bin", "abc");
    const std::string big = dir.WritePattern("big.bin", 48 * kMiB);
    frm_Main& w = Open();
    auto* state = Find<QLabel>(w, QStringLiteral("lblRunState"));
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->isVisibleTo(&w));
    ASSERT_NE(Spoken(state), nullptr);
    EXPECT_EQ(Spoken(state)->text(QAccessible::Description), QStringLiteral("lblRunState"));

    const QRegularExpression done(QStringLiteral("^done 1 \\d+$"));
    QString during;
    progress.onFirstPump = [&] { during = state->text(); };
    ASSERT_TRUE(w.ShellCalcFileHash(big));
    Settle(w);
    EXPECT_EQ(during, QStringLiteral("running"));
    EXPECT_TRUE(done.match(state->text()).hasMatch()) << state->text().toStdString();
    EXPECT_EQ(Spoken(state)->text(QAccessible::Name), state->text());

    // Each ends as it was told, not as the run before it did.
    const std::vector<std::pair<const char*, std::function<void()>>> ends = {
        {"^cancelled$",
         [&] {
             progress.onFirstPump = [this] { ASSERT_TRUE(window->CancelFileWork()); };
             ASSERT_TRUE(w.ShellCalcFileHash(big));
         }},
        {"^unreadable 2$",
         [&] {
             const std::string gone = dir.Write("gone.bin", "abc");
             progress.onFirstClear = [gone] { ::unlink(gone.c_str()); };
             ASSERT_TRUE(w.ShellCalcFileHash(gone));
         }},
        {"^done 1 \\d+$", [&] { ASSERT_TRUE(w.ShellCalcFileHash(file)); }},
    };
    for (const auto& [want, start] : ends) {
        SCOPED_TRACE(want);
        start();
        Settle(w);
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(want)).match(state->text()).hasMatch())
            << state->text().toStdString();
    }
}

} // namespace
