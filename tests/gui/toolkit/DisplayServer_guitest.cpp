// On a Wayland session the program takes XWayland where there is an X
// display, unless the user chose a platform; on-top is known unavailable
// only on Wayland itself.
#include "gui/toolkit/DisplayServer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

TEST(DisplayServerTest, XWaylandOnAWaylandSessionWithAnXDisplay) {
    struct Case {
        const char* what;
        std::map<std::string, std::string> environment;
        std::string platform;
    };
    const Case cases[] = {
        {"Wayland session with XWayland",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}},
         "xcb;wayland"},
        {"session type only", {{"XDG_SESSION_TYPE", "wayland"}, {"DISPLAY", ":1"}}, "xcb;wayland"},
        {"Wayland without X", {{"WAYLAND_DISPLAY", "wayland-0"}}, "wayland"},
        {"X11 session", {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}}, ""},
        {"the user's choice",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", "wayland"}},
         ""},
        {"an empty choice is none",
         {{"WAYLAND_DISPLAY", "wayland-0"}, {"DISPLAY", ":0"}, {"QT_QPA_PLATFORM", ""}},
         "xcb;wayland"},
        {"no display at all", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PreferredPlatform([&](const char* name) {
                      const auto it = c.environment.find(name);
                      return it == c.environment.end() ? std::string() : it->second;
                  }),
                  c.platform);
    }
}

TEST(DisplayServerTest, OnTopWorksOffWayland) {
    // The tests run on the offscreen platform.
    EXPECT_TRUE(WindowsCanStayOnTop());
}

} // namespace
