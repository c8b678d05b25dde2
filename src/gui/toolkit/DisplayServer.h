#pragma once
#include <functional>
#include <string>

// The window system the program talks to. Wayland compositors do not let a
// program keep its window on top, place it or centre it; XWayland does, so a
// Wayland session with an X server at hand is served through X. The user's
// own QT_QPA_PLATFORM always wins.

// The platform list to give Qt for the environment as `variable` reads it
// (empty for a variable that is not set): "xcb;wayland" on a Wayland session
// that also names an X display (Qt goes on to Wayland when the X server
// cannot be reached), "wayland" where only a compositor is named, empty when
// Qt's own choice stands.
std::string PreferredPlatform(const std::function<std::string(const char*)>& variable);

// PreferredPlatform for this process's environment, to be given to Qt as
// its -platform option ahead of the user's own words (a -platform there still
// wins). An option, not QT_QPA_PLATFORM set: by then the head start's
// threads may be reading the environment, which must not change under them.
std::string PlatformToPrefer();

// False where the window system ignores "stay on top" (Qt runs on Wayland);
// true elsewhere. Valid once the QApplication exists.
bool WindowsCanStayOnTop();
