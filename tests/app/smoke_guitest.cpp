/*
 * Passes as soon as the test binary links and starts.
 */
#include <gtest/gtest.h>
TEST(GuiSmoke, Builds) {
    SUCCEED();
}
