// A value field with a verdict is written and edged in the verdict's colour,
// which reads on the field's background in light and dark themes; the field
// is plain again once the mark goes.
#include "gui/toolkit/ColourContrast.h"
#include "gui/toolkit/ResultField.h"
#include "gui/toolkit/VerdictMark.h"
#include "gui/toolkit/mod_MakeFlat.h"

#include <QImage>
#include <QPalette>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The top edge's middle, clear of the mark at the right end.
QRgb EdgeOf(ResultField& field) {
    return field.grab().toImage().pixel(field.width() / 2, 0);
}

struct Theme {
    const char* name;
    QColor window, button, text;
};

// A light desktop, a dark one (qt6ct's "darker") and one whose button face
// is mid-grey, where neither the mark's colours nor white or black win easily.
const Theme kThemes[] = {
    {"light", QColor(0xEF, 0xEF, 0xEF), QColor(0xEF, 0xEF, 0xEF), QColor(Qt::black)},
    {"dark", QColor(0x2A, 0x2A, 0x2A), QColor(0x35, 0x35, 0x35), QColor(0xE0, 0xE0, 0xE0)},
    {"grey", QColor(0x80, 0x80, 0x80), QColor(0x80, 0x80, 0x80), QColor(Qt::black)},
};

TEST(VerdictMarkTest, TheFieldTakesTheVerdictsColourThatReadsOnItsBackground) {
    for (const Theme& theme : kThemes) {
        QPalette palette(theme.button, theme.window);
        palette.setColor(QPalette::Text, theme.text);
        palette.setColor(QPalette::WindowText, theme.text);
        for (const bool match : {false, true}) {
            SCOPED_TRACE(std::string(theme.name) + (match ? " match" : " mismatch"));
            ResultField neutral;
            ResultField field;
            for (ResultField* f : {&neutral, &field}) {
                f->setObjectName(f == &field ? QStringLiteral("txtSha1") : QStringLiteral("plain"));
                f->setPalette(palette);
                f->resize(200, 19);
                MakeFlat(f);
                f->ShowValue(QStringLiteral("A9993E364706816ABA3E25717850C26C9CD0D89D"));
            }
            VerdictMark mark(&field);
            mark.Show(match, QStringLiteral("与 SHA1SUMS 一致"));

            const QColor background = field.palette().color(QPalette::Base);
            const QColor tone = field.ToneColour();
            EXPECT_GE(ContrastRatio(tone, background), 4.5);
            if (match) {
                EXPECT_GT(tone.green(), tone.red());
            } else {
                EXPECT_GT(tone.red(), std::max(tone.green(), tone.blue()) + 60);
            }
            EXPECT_EQ(field.palette().color(QPalette::Text), tone);
            EXPECT_NE(field.palette().color(QPalette::Text),
                      neutral.palette().color(QPalette::Text));
            EXPECT_EQ(EdgeOf(field), tone.rgb());
            EXPECT_NE(EdgeOf(neutral), tone.rgb());

            // Another value takes the mark and the colour away.
            field.ShowValue(QStringLiteral("0000"));
            EXPECT_FALSE(mark.IsShown());
            EXPECT_EQ(field.CurrentTone(), ResultField::Tone::Plain);
            EXPECT_EQ(field.palette().color(QPalette::Text),
                      neutral.palette().color(QPalette::Text));
            EXPECT_EQ(EdgeOf(field), EdgeOf(neutral));
        }
    }
}

} // namespace
