#pragma once
#include <string>

// Per-user file-manager context-menu entries that start this program on a
// file. Adding writes a launcher and one entry per supported file manager;
// removing deletes only what we wrote. Returns false when the entry could
// not be written (or removed) in full.
bool SetShellMenu(bool bAdd);
bool SetShellMenu(bool bAdd, const std::string& exePath, const std::string& homeDir);

// The full path of the running program file.
std::string GetExeFileName();
// The target of a symbolic link such as /proc/self/exe, uncut; empty when it
// cannot be read.
std::string GetExeFileName(const std::string& linkPath);
