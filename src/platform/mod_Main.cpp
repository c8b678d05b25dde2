#include "platform/mod_Main.h"

#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>

namespace {

// stat() follows links; only a regular file counts, so folders, FIFOs,
// sockets and devices are "no file".
bool StatRegular(const std::string& path, struct stat& info) {
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

std::string TrimNull(const std::string& text) {
    std::size_t zero = text.find('\0');
    return zero == std::string::npos ? text : text.substr(0, zero);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return StatRegular(path, info);
}

std::int64_t GetFileLength(const std::string& path) {
    struct stat info {};
    if (!StatRegular(path, info) || info.st_size < 0)
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

std::string GetCreateTime(const std::string& path) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_TYPE | STATX_BTIME, &info) != 0)
        return "None";
    if (!(info.stx_mask & STATX_TYPE) || !S_ISREG(info.stx_mode) || !(info.stx_mask & STATX_BTIME))
        return "None";
    struct timespec birth {};
    birth.tv_sec = static_cast<time_t>(info.stx_btime.tv_sec);
    birth.tv_nsec = static_cast<long>(info.stx_btime.tv_nsec);
    return FormatFileTime(birth);
}

std::string GetModifyTime(const std::string& path) {
    struct stat info {};
    if (!StatRegular(path, info))
        return "None";
    return FormatFileTime(info.st_mtim);
}

std::string FormatFileTime(const struct timespec& utc) {
    // Every instant is a real time here, the epoch included: a time the file
    // system does not keep never reaches this function.
    tzset(); // follow a changed TZ, as the desktop's clock does
    struct tm local {};
    if (!localtime_r(&utc.tv_sec, &local))
        return "None";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", local.tm_year + 1900,
                  local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}
