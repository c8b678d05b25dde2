/*
 * Checks the about dialog from the outside: each test builds its own frm_About, finds its controls
 * by object name and reads their geometry, fonts, focus or drawn pixels, or sends simulated keys
 * and clicks. The link test first puts a RecordingSeams in force, so the address a click opens can
 * be read back from it. The last test runs once per UI language, with the translation set up
 * before the dialog is built.
 */
#include "gui/dialogs/frm_About.h"

#include "gui/toolkit/UiTranslator.h"
#include "support/CaptionCheck.h"
#include "support/DialogTestKit.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "Version.h"

using dialog_tests::RecordingSeams;

namespace {

TEST(AboutDialog, ControlsSitWhereDesigned) {
    frm_About dialog(nullptr, false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("关于"));
    EXPECT_EQ(dialog.size(), QSize(DesignPx(3375), DesignPx(2280)));
    // Equal minimum and maximum sizes mean the user cannot resize the window.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    const Qt::WindowFlags flags = dialog.windowFlags();
    // The window type is a value spread over several bits, so it is masked out and compared whole.
    // Testing for Qt::Tool as a flag would also pass for a type that contains its bits, such as
    // Qt::SplashScreen.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));

    // The four numbers are left, top, width and height, in the same design units as the window
    // size above. The OK button, for example, ends at 1920 + 315 = 2235, just inside the height of
    // 2280.
    dialog_tests::ExpectControls(&dialog,
                                 {
                                     {"Label2", 300, 60, 2775, 585, "Quorbix", true},
                                     {"Frame1", 60, 660, 3255, 1215, ""},
                                     {"lblVer", 300, 240, 990, 195, "版本号: 0.1.0", true},
                                     {"lblDate", 1740, 240, 810, 195, "2013.04.23", true},
                                     {"lblCR", 300, 540, 2265, 195, QUORBIX_COPYRIGHT, true},
                                     {"Label1", 300, 840, 840, 195, "主页:", true},
                                     {"lblURL", 1200, 840, 1485, 195, QUORBIX_HOMEPAGE, true},
                                     // Centred at load: (3375 - 975) / 2.
                                     {"cmdOk", 1200, 1920, 975, 315, "确定"},
                                 });
    // The frame's labels are placed within the frame.
    EXPECT_EQ(dialog.findChild<QLabel*>("lblVer")->parentWidget()->objectName(),
              QStringLiteral("Frame1"));
}

TEST(AboutDialog, DesignedFontsAndLinkLook) {
    // The second argument is the stay-on-top choice, which must show up in the window flags.
    frm_About dialog(nullptr, true);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const QFont title = dialog.findChild<QLabel*>("Label2")->font();
    EXPECT_EQ(title.family(), QStringLiteral("Tahoma"));
    EXPECT_EQ(title.pointSizeF(), 24.0);
    EXPECT_EQ(dialog.findChild<QLabel*>("lblVer")->font().family(),
              QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(dialog.findChild<QPushButton*>("cmdOk")->font().family(), QStringLiteral("宋体"));

    auto* url = dialog.findChild<QLabel*>("lblURL");
    EXPECT_TRUE(url->font().underline());
    // The link is drawn in the palette's link colour, whatever the theme.
    for (const QColor link : {QColor(0, 0, 255), QColor(0x8a, 0xb4, 0xf8)}) {
        SCOPED_TRACE(link.name().toStdString());
        QPalette palette = dialog.palette();
        palette.setColor(QPalette::Link, link);
        // The background changes with the link colour so that the two stay in contrast: blue on
        // white, light blue on black.
        palette.setColor(QPalette::Window, link == QColor(0, 0, 255) ? Qt::white : Qt::black);
        dialog.setPalette(palette);
        // grab() renders a widget that is not on screen, so this test needs no show().
        const QImage image = url->grab().toImage();
        // One exact pixel is enough and the scan stops there. Smoothed glyph edges blend with the
        // background, so most pixels of the text may differ from the pure colour.
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y) == link;
        EXPECT_TRUE(drawn);
    }
    EXPECT_EQ(url->cursor().shape(), Qt::PointingHandCursor);
}

TEST(AboutDialog, OnlyOkTakesTheFocusAndEnterCloses) {
    frm_About dialog(nullptr, false);
    dialog.show();
    // Qt reports no focus widget until a window is active, so the checks below would mean nothing
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    auto* ok = dialog.findChild<QPushButton*>("cmdOk");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(QApplication::focusWidget(), ok);
    // findChildren searches the whole tree, so the labels inside the frame are covered too.
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
        if (control != ok) {
            SCOPED_TRACE(qPrintable(control->objectName()));
            EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
        }
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(AboutDialog, OkButtonCloses) {
    frm_About dialog(nullptr, false);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOk"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(AboutDialog, LinkClickOpensTheHomePageOverHttpsAndStaysOpen) {
    // Declared before the dialog, so it is in force for each click and outlives the dialog.
    RecordingSeams seams;
    frm_About dialog(nullptr, false);
    dialog.show();
    auto* url = dialog.findChild<QLabel*>("lblURL");
    // The right click comes first: with the list still empty after it, the single address recorded
    // later must come from the left click.
    QTest::mouseClick(url, Qt::RightButton);
    EXPECT_TRUE(seams.urls.empty());
    QTest::mouseClick(url, Qt::LeftButton);
    ASSERT_EQ(seams.urls.size(), 1u);
    // The literals are joined at compile time, so the macro must be a string literal. It has no
    // scheme, as the label shows it bare.
    EXPECT_EQ(seams.urls[0], QUrl(QStringLiteral("https://" QUORBIX_HOMEPAGE)));
    // The seam reports a failure; nothing is shown and the dialog stays.
    EXPECT_TRUE(seams.messages.empty());
    EXPECT_TRUE(dialog.isVisible());
}

class AboutDialogInLanguage : public ::testing::TestWithParam<UiLanguage> {};

TEST_P(AboutDialogInLanguage, EveryCaptionIsWhole) {
    // Must exist before the dialog and stay alive through the check, so the captions measured are
    // those of the language under test.
    const UiTranslator translation(GetParam());
    frm_About dialog(nullptr, false);
    dialog.show();
    caption_check::ExpectEveryCaptionWhole(&dialog);
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, AboutDialogInLanguage,
                         ::testing::Values(UiLanguage::Chinese, UiLanguage::English),
                         caption_check::LanguageName);

} // namespace
