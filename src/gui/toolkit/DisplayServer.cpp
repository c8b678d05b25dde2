#include "gui/toolkit/DisplayServer.h"

#include <QGuiApplication>
#include <QString>

#include <cstdlib>

std::string PreferredPlatform(const std::function<std::string(const char*)>& variable) {
    if (!variable("QT_QPA_PLATFORM").empty())
        return {};
    if (variable("DISPLAY").empty())
        // A compositor and no X server: Wayland it is, also where the
        // session does not say what it is.
        return variable("WAYLAND_DISPLAY").empty() ? std::string() : "wayland";
    const bool wayland =
        !variable("WAYLAND_DISPLAY").empty() || variable("XDG_SESSION_TYPE") == "wayland";
    return wayland ? "xcb;wayland" : std::string();
}

std::string PlatformToPrefer() {
    return PreferredPlatform([](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    });
}

bool WindowsCanStayOnTop() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}
