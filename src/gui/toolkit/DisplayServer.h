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

// Sets QT_QPA_PLATFORM from PreferredPlatform for this process. Call it
// before the QApplication is made.
void PreferXWayland();

// False where the window system ignores "stay on top" (Qt runs on Wayland);
// true elsewhere. Valid once the QApplication exists.
bool WindowsCanStayOnTop();
