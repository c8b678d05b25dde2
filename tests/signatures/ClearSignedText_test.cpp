/*
 * Checks that splitting a PGP clear-signed message out of surrounding bytes yields only the first
 * message, and that incomplete input yields none.
 */
#include "signatures/ClearSignedText.h"

#include <gtest/gtest.h>

namespace {

const std::string kMessage = "-----BEGIN PGP SIGNED MESSAGE-----\n"
                             "Hash: SHA512\n"
                             "\n"
                             "aaaa  good.iso\n"
                             "- -dash line  \n"
                             "bbbb  other.iso\r\n"
                             "-----BEGIN PGP SIGNATURE-----\n"
                             "\n"
                             "iQ==\n"
                             "-----END PGP SIGNATURE-----\n";
// What kMessage must reduce to: the "- " escape goes, the two spaces ending the dash line go, and
// CRLF becomes LF, while the double space inside "aaaa  good.iso" stays.
const std::string kSignedText = "aaaa  good.iso\n-dash line\nbbbb  other.iso\n";

TEST(ClearSignedText, OnlyTheFirstMessagesSignedLinesCount) {
    const struct {
        const char* name;
        std::string bytes;
        // True when a non-blank line lies outside the first message; blank lines, even CRLF ones,
        // don't count.
        bool ignored;
    } cases[] = {
        {"alone", kMessage, false},
        {"blank lines around", "\n\n" + kMessage + "\r\n\n", false},
        {"a line before", "cccc  evil.iso\n" + kMessage, true},
        {"a line after", kMessage + "cccc  evil.iso\n", true},
        {"a second message",
         kMessage + "\n" + "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA256\n\ncccc  evil.iso\n" +
             "-----BEGIN PGP SIGNATURE-----\niQ==\n-----END PGP SIGNATURE-----\n",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<ClearSignedText> split = SplitClearSigned(c.bytes);
        // Stops the test before an empty optional is dereferenced below.
        ASSERT_TRUE(split);
        EXPECT_EQ(split->text, kSignedText);
        // Byte for byte, so the escape, trailing spaces and CRLF survive here.
        EXPECT_EQ(split->armoured, kMessage);
        EXPECT_EQ(split->ignoredLines, c.ignored);
        EXPECT_TRUE(HoldsClearSigned(c.bytes));
    }
}

TEST(ClearSignedText, AMessageCutShortIsNone) {
    // From empty input up to a message lacking just its END line.
    const std::string cuts[] = {
        "",
        "aaaa  good.iso\n",
        "-----BEGIN PGP SIGNED MESSAGE-----\nHash: SHA512\n",
        kMessage.substr(0, kMessage.find("-----BEGIN PGP SIGNATURE")),
        kMessage.substr(0, kMessage.find("-----END PGP")),
    };
    for (const std::string& cut : cuts) {
        SCOPED_TRACE(cut);
        EXPECT_FALSE(SplitClearSigned(cut));
    }
}

} // namespace
