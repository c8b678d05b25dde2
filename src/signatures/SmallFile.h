#pragma once
#include <cstddef>
#include <string>

// A small file read whole: signatures, key files, lists. Anything but a
// regular file (a FIFO, a device) is refused without blocking on it.
struct SmallFile {
    enum class Status { Read, Missing, Unreadable, TooLarge };
    Status status = Status::Missing;
    std::string bytes;
};

// 1 MiB: no signature, key or checksum list is near it.
inline constexpr std::size_t kSignatureSizeLimit = 1 << 20;

SmallFile ReadSmallFile(const std::string& path, std::size_t limit = kSignatureSizeLimit);
