// The progress bar keeps its box across repaints and draws it in the
// progress colour from its left edge.
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/mod_MakeFlat.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// The bar as it paints itself now; the box starts inside the 1-pixel edge.
bool Filled(ProgressBar& bar, int x) {
    const QImage image = bar.grab().toImage();
    return image.pixelColor(x, bar.height() / 2) == ProgressBar::ProgressColour();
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

} // namespace
