#pragma once
#include <string>

// Per-user file-manager context-menu entries that start this program on a
// file. Adding writes a launcher and one entry per supported file manager;
// removing deletes only what we wrote. Returns false when the entry could
// not be written (or removed) in full.
bool SetShellMenu(bool bAdd);
bool SetShellMenu(bool bAdd, const std::string& exePath, const std::string& homeDir);

// The full path of the running program file. When that file was replaced
// while the program runs (a package upgrade), the path of the file that now
// stands there; empty when none does, so no entry names a dead program.
std::string GetExeFileName();
// The same, read from a program link such as /proc/self/exe or /proc/PID/exe;
// uncut; empty when it cannot be read.
std::string GetExeFileName(const std::string& linkPath);
// The target of a symbolic link as it reads, uncut (for /proc/self/exe of a
// removed program, with the kernel's " (deleted)"); empty when it cannot be read.
std::string ReadLinkTarget(const std::string& linkPath);
