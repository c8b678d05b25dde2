#pragma once
#include <functional>
#include <string>

// Whether a window can be opened at all, decided without the window toolkit:
// Qt ends the process when it finds no display, so the program asks first.
// It connects to the sockets the X and Wayland client libraries would
// connect to, for the environment as `variable` reads it (empty for a
// variable that is not set), and closes them again.

// True only where no window can open: neither DISPLAY nor WAYLAND_DISPLAY
// names a server that takes a connection. A server that does not answer in
// time, or a name of a form not known here, counts as one at hand: Qt has
// the last word there.
bool NoDisplayAtHand(const std::function<std::string(const char*)>& variable);
