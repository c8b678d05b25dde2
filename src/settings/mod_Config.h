#pragma once
#include <string>

struct AppState;

// Where Set.ini lives: beside the program when one already stands there,
// else $XDG_CONFIG_HOME/quorbix/Set.ini (default ~/.config/quorbix/Set.ini).
std::string IniFilePath(const std::string& programFolder);

// Reads the settings; a missing or broken file or value gives the defaults.
void LoadSettings(AppState& state, const std::string& iniPath);
// Writes all the settings (the file list's columns once chosen); false when the file could not be
// written. Run as root (sudo -E keeps the user's HOME), a new settings folder or file is given to
// the owner of the folder it is made in; when that cannot be done nothing is written, and
// ownerRefused (when given) says so.
bool SaveSettings(const AppState& state, const std::string& iniPath, bool* ownerRefused = nullptr);
