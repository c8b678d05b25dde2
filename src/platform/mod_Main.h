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
// "yyyy-mm-dd hh:mm:ss" in local time, or "None" when the file system keeps
// no such time (a birth time, on some) or cannot give it.
std::string GetCreateTime(const std::string& path);
std::string GetModifyTime(const std::string& path);
// A UTC instant (seconds and nanoseconds since 1970) as local time text;
// 0 is 1970-01-01 00:00:00 UTC like any other time. "None" only when the
// instant has no local date and time.
std::string FormatFileTime(const struct timespec& utc);
