/*
 * Checks that one converter can turn text into a character set piece by piece, with the results
 * simply joined. ConvertsPiecewise answers beforehand from the set's name, while Append answers
 * for the piece just converted and adds its bytes to the caller's string even when it returns
 * false.
 */
#include "platform/CodePageConverter.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pieces converted by one converter and joined give the whole text's bytes,
// where the set carries no state from one character to the next.
TEST(CodePageConverter, PiecesJoinIntoTheWhole) {
    const std::u16string text = u"ab中文\U0001F600x\u00E9\nz";
    for (const char* codepage : {"GBK", "UTF-8", "ISO-8859-1", "GB18030", "NO-SUCH-SET"}) {
        SCOPED_TRACE(codepage);
        ASSERT_TRUE(CodePageConverter::ConvertsPiecewise(codepage));
        CodePageConverter converter(codepage);
        // The text has ten units, the emoji being units 4 and 5. Cuts at 0 and 10 make one piece
        // empty, which must convert to nothing.
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            if (cut == 5) // inside the surrogate pair
                continue;
            std::string joined;
            EXPECT_TRUE(converter.Append(std::u16string_view(text).substr(0, cut), joined));
            EXPECT_TRUE(converter.Append(std::u16string_view(text).substr(cut), joined));
            EXPECT_EQ(joined, ToCodePage(text, codepage)) << "cut at " << cut;
        }
    }
}

TEST(CodePageConverter, AStatefulSetSaysItsPiecesDoNotJoin) {
    CodePageConverter converter("ISO-2022-JP");
    std::string out;
    EXPECT_TRUE(converter.Append(u"abc", out)); // ASCII leaves the state as it was
    // These characters need an escape into the Japanese set and one back to ASCII, which joined
    // pieces would repeat between them.
    EXPECT_FALSE(converter.Append(u"日本", out));
    EXPECT_EQ(out, "abc\x1B$BF|K\\\x1B(B");
}

TEST(CodePageConverter, StatefulSetsAreKnownByAnySpelling) {
    for (const char* name :
         {"ISO-2022-JP", "iso2022jp", "ISO_2022_KR", "csISO2022CN", "UTF-7", "UTF-7-IMAP",
          "HZ-GB-2312", "CP1255", "windows-1258", "TCVN5712-1", "BIG5-HKSCS", "EUC-JISX0213",
          "SHIFT_JISX0213", "IBM930", "UTF-16", "UCS-2", "UTF-32", "UNICODE", "ISO-10646/UCS2/"}) {
        EXPECT_FALSE(CodePageConverter::ConvertsPiecewise(name)) << name;
    }
    // UTF-16LE belongs here although plain UTF-16 is refused above: its name fixes the byte order.
    for (const char* name : {"UTF-8", "GBK", "GB18030", "BIG5", "EUC-JP", "EUC-KR", "CP1252",
                             "ISO-8859-15", "KOI8-R", "UTF-16LE", "SHIFT_JIS", "IBM1047"}) {
        EXPECT_TRUE(CodePageConverter::ConvertsPiecewise(name)) << name;
    }
}

} // namespace
