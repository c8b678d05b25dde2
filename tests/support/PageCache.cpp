/*
 * Asks the kernel what it caches of a file, and makes it let go, working by path with a descriptor
 * opened and closed within the call. Page counts are rounded up to whole pages in both
 * PagesInCache and PagesOf, so a fully cached file gives the same number from both.
 */
#include "support/PageCache.h"

#include <algorithm>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

std::size_t FileSize(int fd) {
    struct stat info {};
    return fstat(fd, &info) == 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

} // namespace

bool DropFromPageCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Dirty pages would survive the advice below, so they are written back first; length 0 there
    // means up to the end of the file.
    fdatasync(fd);
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
    return true;
}

std::size_t PagesInCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    const std::size_t size = FileSize(fd);
    std::size_t pages = 0;
    // mmap refuses a length of 0, so an empty file skips the mapping and counts 0 pages.
    void* map = size > 0 ? mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0) : MAP_FAILED;
    if (map != MAP_FAILED) {
        // mincore fills one byte per page: with pages of 4096 bytes, a file of 4097 needs 2.
        std::vector<unsigned char> resident((size + PageSize() - 1) / PageSize());
        if (mincore(map, size, resident.data()) == 0)
            pages = static_cast<std::size_t>(std::count_if(
                resident.begin(), resident.end(), [](unsigned char page) { return page & 1u; }));
        munmap(map, size);
    }
    close(fd);
    return pages;
}

std::size_t PagesOf(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return 0;
    return (static_cast<std::size_t>(info.st_size) + PageSize() - 1) / PageSize();
}

bool TakesDirectReads(const std::string& folder) {
    const std::string probe = folder + "/.direct-probe";
    // A file system without direct reads refuses the flag at open, so nothing need be read.
    const int file = open(probe.c_str(), O_RDWR | O_CREAT | O_DIRECT | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    close(file);
    unlink(probe.c_str());
    return true;
}
