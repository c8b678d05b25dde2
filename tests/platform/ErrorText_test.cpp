// The system's words for an error, as the terminal messages give them.
#include "platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>

TEST(ErrorText, GivesTheSystemsWordsAndNamesAnUnknownNumber) {
    EXPECT_EQ(ErrorText(ENOENT), "No such file or directory");
    EXPECT_EQ(ErrorText(EISDIR), "Is a directory");
    // The text of its own buffer, not an empty one, where the system has none.
    EXPECT_EQ(ErrorText(123456), "Unknown error 123456");
}
