// The progress bar keeps its box across repaints and draws it in the
// progress colour from its left edge; while a run goes on it says how to stop
// it, and assistive tools read its value and the pass under way.
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/UiTranslator.h"
#include "gui/toolkit/mod_MakeFlat.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QPalette>

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The bar as it paints itself now; the box starts inside the 1-pixel edge.
bool Filled(ProgressBar& bar, int x) {
    const QImage image = bar.grab().toImage();
    return image.pixelColor(x, bar.height() / 2) == bar.BoxColour();
}

TEST(ProgressBarTest, BoxesGrowFromTheLeftAndStayOnRepaint) {
    ProgressBar bar;
    bar.setObjectName(QStringLiteral("picProgress"));
    bar.resize(385, 13);
    MakeFlat(&bar);
    EXPECT_EQ(bar.BarWidthTwips(), 5775.0);
    EXPECT_FALSE(Filled(bar, 2));

    bar.DrawBox(1500); // 100 pixels
    EXPECT_EQ(bar.FilledTo(), 1500.0);
    EXPECT_TRUE(Filled(bar, 2));
    EXPECT_TRUE(Filled(bar, 98));
    EXPECT_FALSE(Filled(bar, 110));
    // Painted again from scratch: the box is still there.
    bar.repaint();
    EXPECT_TRUE(Filled(bar, 98));

    // A narrower box over a wider one leaves the wider one showing.
    bar.DrawBox(300);
    EXPECT_EQ(bar.FilledTo(), 1500.0);
    EXPECT_TRUE(Filled(bar, 98));

    bar.FillBar();
    EXPECT_EQ(bar.FilledTo(), 5775.0);
    EXPECT_TRUE(Filled(bar, 382));

    bar.ClearBar();
    EXPECT_EQ(bar.FilledTo(), 0.0);
    EXPECT_FALSE(Filled(bar, 2));
}

TEST(ProgressBarTest, TheDesignedColourWhereItReadsTheHighlightOnADarkTheme) {
    ProgressBar bar;
    bar.resize(385, 13);
    QPalette light = bar.palette();
    light.setColor(bar.backgroundRole(), QColor(0xEF, 0xEF, 0xEF));
    light.setColor(QPalette::Highlight, QColor(0x30, 0x8C, 0xC6));
    bar.setPalette(light);
    EXPECT_EQ(bar.BoxColour(), ProgressBar::ProgressColour());

    QPalette dark = light;
    dark.setColor(bar.backgroundRole(), QColor(0x2A, 0x2A, 0x2A));
    dark.setColor(QPalette::Highlight, QColor(0x3D, 0xAE, 0xE9));
    bar.setPalette(dark);
    EXPECT_EQ(bar.BoxColour(), QColor(0x3D, 0xAE, 0xE9));
    bar.FillBar();
    EXPECT_TRUE(Filled(bar, 200));
}

TEST(ProgressBarTest, ARunSaysHowToStopItAndNamesItsPass) {
    ProgressBar bar;
    bar.resize(385, 13);
    bar.setAccessibleName(QStringLiteral("进度"));
    bar.setAccessibleDescription(QStringLiteral("picProgress"));
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(&bar);
    ASSERT_NE(spoken, nullptr);
    ASSERT_NE(spoken->valueInterface(), nullptr);
    EXPECT_EQ(spoken->role(), QAccessible::ProgressBar);

    bar.SetRunning(true, QStringLiteral("计算MD5"));
    EXPECT_TRUE(bar.IsRunning());
    EXPECT_EQ(bar.toolTip(), QStringLiteral("按 Esc 停止"));
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("按 Esc 停止"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度，计算MD5"));
    bar.DrawBox(1500);
    EXPECT_EQ(spoken->valueInterface()->currentValue().toInt(), 25); // 1500 of 5775
    bar.SetRunning(true, QStringLiteral("计算SHA"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度，计算SHA"));
    bar.FillBar();
    EXPECT_EQ(spoken->valueInterface()->currentValue().toInt(), 100);

    bar.SetRunning(false);
    EXPECT_TRUE(bar.toolTip().isEmpty());
    EXPECT_EQ(spoken->text(QAccessible::Description), QStringLiteral("picProgress"));
    EXPECT_EQ(spoken->text(QAccessible::Name), QStringLiteral("进度"));
    bar.ClearBar();
    EXPECT_EQ(spoken->valueInterface()->currentValue().toInt(), 0);
}

TEST(ProgressBarTest, TheHintIsInTheUsersLanguage) {
    const UiTranslator english(UiLanguage::English);
    ProgressBar bar;
    bar.SetRunning(true, QStringLiteral("Computing MD5"));
    EXPECT_EQ(bar.toolTip(), QStringLiteral("Press Esc to stop"));
    EXPECT_EQ(bar.accessibleDescription(), QStringLiteral("Press Esc to stop"));
}

} // namespace
