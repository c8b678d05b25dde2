/*
 * Checks how UTF-16 text becomes the bytes of a character set, either one named in the call or the
 * active one that SetActiveCodePage chose earlier. Text the set cannot hold still gives output,
 * and so does an unknown set name. The fixture resets the active set after each test, even one
 * ended early by a failed assertion, so that no choice reaches the next test.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

class CodePage : public ::testing::Test {
protected:
    void TearDown() override { SetActiveCodePage(""); }
};

TEST_F(CodePage, ConvertsToTheActiveCharacterSet) {
    struct Case {
        std::string codepage;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"GBK", u"中文", "\xD6\xD0\xCE\xC4"},
        {"GBK", u"ab中", "ab\xD6\xD0"},
        {"UTF-8", u"中文", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"UTF-8", u"\U0001F600", "\xF0\x9F\x98\x80"},
        {"UTF-8", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage + " " + c.bytes);
        SetActiveCodePage(c.codepage);
        EXPECT_EQ(ActiveCodePage(), c.codepage);
        EXPECT_EQ(ToAnsi(c.text), c.bytes);
        EXPECT_EQ(AnsiByteCount(c.text), c.bytes.size());
    }
}

TEST_F(CodePage, UnrepresentableCodePointsBecomeOneQuestionMarkEach) {
    struct Case {
        std::string codepage;
        std::u16string text;
        std::string bytes;
    };
    const Case cases[] = {
        {"GBK", u"a\U0001F600b", "a?b"}, // a surrogate pair is one code point
        {"GBK", u"\U0001F600\U0001F600中", "??\xD6\xD0"},
        {"ISO-8859-1", u"中a中", "?a?"},
        {"UTF-8", std::u16string(u"a") + char16_t(0xD800) + u"b", "a?b"}, // lone high
        {"UTF-8", std::u16string(1, char16_t(0xDC00)) + u"b", "?b"},      // lone low
        {"GBK", std::u16string(u"x") + char16_t(0xD83D), "x?"},           // cut pair at the end
        // Tag characters, which iconv would leave out silently.
        {"GBK", u"a\U000E0041b\U000E007F", "a?b?"},
        {"UTF-8", u"a\U000E0041", "a\xF3\xA0\x81\x81"},
        {"GB18030", u"\U000E0001", "\xD3\x36\x95\x39"},
        // A stateful encoding returns to its initial state around the "?".
        {"ISO-2022-JP", u"日\U0001F600本", "\x1B$BF|\x1B(B?\x1B$BK\\\x1B(B"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codepage + " " + c.bytes);
        EXPECT_EQ(ToCodePage(c.text, c.codepage), c.bytes);
    }
}

TEST_F(CodePage, UnknownCharacterSetFallsBackToUtf8) {
    EXPECT_EQ(ToCodePage(u"中", "NO-SUCH-CHARSET"), "\xE4\xB8\xAD");
}

TEST_F(CodePage, PosixLocaleCountsAsUtf8) {
    // Copied, because a later setlocale call may overwrite the string returned here.
    std::string saved = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C"), nullptr);
    SetActiveCodePage("");
    EXPECT_EQ(ActiveCodePage(), "UTF-8");
    EXPECT_EQ(ToAnsi(u"中"), "\xE4\xB8\xAD");
    // Put back before TearDown runs, so the active set is not reset under the "C" locale.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(CodePage, Utf16LeIsLowByteFirst) {
    // The length is given because the expected bytes contain zeros, and a plain literal would end
    // at the first.
    EXPECT_EQ(ToUtf16Le(u"abc"), std::string("a\0b\0c\0", 6));
    // U+1F600 is the pair D83D DE00, so its bytes are 3D D8 00 DE: the units keep their order and
    // each is swapped by itself.
    EXPECT_EQ(ToUtf16Le(u"中\U0001F600"), std::string("\x2D\x4E\x3D\xD8\x00\xDE", 6));
    EXPECT_EQ(ToUtf16Le(u""), "");
}

TEST_F(CodePage, ByteCountStopsAtTheFirstZeroByte) {
    SetActiveCodePage("GBK");
    // 中 takes two bytes in GBK; the zero and the 文 behind it add nothing, though the string holds
    // all three units.
    EXPECT_EQ(AnsiByteCount(std::u16string(u"中\0文", 3)), 2u);
    EXPECT_EQ(AnsiByteCount(std::u16string(u"\0a", 2)), 0u);
}

} // namespace
