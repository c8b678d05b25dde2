// The user interface's language: Chinese is the design's own text, English
// comes from the translation built into the program, for as long as asked.
#include "gui/toolkit/UiTranslator.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

QString Translated(const char* context, const char* source) {
    return QCoreApplication::translate(context, source);
}

TEST(UiTranslatorTest, EnglishWhileItLivesAndChineseOtherwise) {
    {
        const UiTranslator chinese(UiLanguage::Chinese);
        EXPECT_FALSE(chinese.Installed());
        EXPECT_EQ(Translated("frm_Main", "打开..."), QStringLiteral("打开..."));
    }
    {
        const UiTranslator english(UiLanguage::English);
        ASSERT_TRUE(english.Installed());
        EXPECT_EQ(Translated("frm_Main", "打开..."), QStringLiteral("&Open..."));
        EXPECT_EQ(Translated("frm_Comp", "ok，哈希值相同"),
                  QStringLiteral("OK, the values match."));
        // A plural form picked by the count.
        EXPECT_EQ(QCoreApplication::translate("frm_Main", "[%1字节]", nullptr, 1),
                  QStringLiteral("[%1 byte]"));
        EXPECT_EQ(QCoreApplication::translate("frm_Main", "[%1字节]", nullptr, 2),
                  QStringLiteral("[%1 bytes]"));
    }
    EXPECT_EQ(Translated("frm_Main", "打开..."), QStringLiteral("打开..."));
    EXPECT_EQ(QCoreApplication::translate("frm_Main", "[%1字节]", nullptr, 2),
              QStringLiteral("[%1字节]"));
}

} // namespace
