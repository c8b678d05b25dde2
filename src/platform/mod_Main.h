#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// File facts. Paths are the bytes the operating system uses. Only regular
// files (after following links) count as files.

std::string TrimNull(const std::string& text);
bool FileExists(const std::string& path);
// Size in bytes, -1 when the path names no file or the size is unavailable.
std::int64_t GetFileLength(const std::string& path);
// "yyyy-mm-dd hh:mm:ss" in local time, or "None".
std::string GetCreateTime(const std::string& path);
std::string GetModifyTime(const std::string& path);
// A UTC instant (seconds and nanoseconds since 1970) as local time text;
// "None" for the zero instant that stands for "no time recorded".
std::string FormatFileTime(const struct timespec& utc);
