#pragma once
#include <string>

struct AppState;

// Where Set.ini lives: beside the program when one already stands there,
// else $XDG_CONFIG_HOME/quorbix/Set.ini (default ~/.config/quorbix/Set.ini).
std::string IniFilePath(const std::string& programFolder);

// Reads the six settings; a missing or broken file gives the defaults.
void LoadSettings(AppState& state, const std::string& iniPath);
// Writes all six settings; false when the file could not be written.
bool SaveSettings(const AppState& state, const std::string& iniPath);
