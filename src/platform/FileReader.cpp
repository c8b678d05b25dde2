#include "platform/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

FileReader::~FileReader() {
    Close();
}

bool FileReader::Open(const std::string& path) {
    Close();
    // Devices and FIFOs are never opened at all: opening some has effects.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting, should
    // one take the path's place now; it is dropped once the file is known.
    int fd = open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    m_fd = fd;
    // The path may have been replaced since the check above.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0) {
        Close();
        return false;
    }
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        Close();
        return false;
    }
    m_length = static_cast<std::uint64_t>(info.st_size);
    m_offset = 0;
    m_modified = info.st_mtim;
    m_advised = 0;
    posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return true;
}

void FileReader::OpenDirect() {
    m_directTried = true;
    // The open file itself, not whatever its path names by now.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    const int fd = open(self.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_DIRECT);
    if (fd < 0)
        return; // the file system reads through the cache only
    // Only where the file system states alignment needs that ours meet.
    struct stat opened {};
    struct statx facts {};
    const bool usable =
        fstat(m_fd, &opened) == 0 &&
        statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_DIOALIGN, &facts) == 0 &&
        (facts.stx_mask & STATX_INO) && (facts.stx_mask & STATX_DIOALIGN) &&
        facts.stx_ino == opened.st_ino &&
        makedev(facts.stx_dev_major, facts.stx_dev_minor) == opened.st_dev &&
        facts.stx_dio_mem_align != 0 && kDirectAlignment % facts.stx_dio_mem_align == 0 &&
        facts.stx_dio_offset_align != 0 && kDirectAlignment % facts.stx_dio_offset_align == 0;
    // A mapping that is never touched, only asked which pages the cache holds
    // (mincore); untouched, it cannot fault should the file shrink.
    void* map = usable ? mmap(nullptr, m_length, PROT_READ, MAP_SHARED, m_fd, 0) : MAP_FAILED;
    if (map == MAP_FAILED) {
        close(fd);
        return;
    }
    m_directFd = fd;
    m_map = map;
}

bool FileReader::InCache(std::uint64_t offset, std::size_t count) {
    static const auto pageSize = static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const std::uint64_t first = offset / pageSize * pageSize;
    const std::uint64_t end = std::min(offset + count, m_length);
    if (end <= first)
        return true;
    m_resident.resize(static_cast<std::size_t>((end - first + pageSize - 1) / pageSize));
    if (mincore(static_cast<unsigned char*>(m_map) + first, static_cast<std::size_t>(end - first),
                m_resident.data()) != 0)
        return true; // unknown: the cache's path works either way
    return std::all_of(m_resident.begin(), m_resident.end(),
                       [](unsigned char page) { return (page & 1u) != 0; });
}

void FileReader::AdviseAhead(std::uint64_t end) {
    end = std::min(end, m_length);
    while (m_advised < end) {
        const std::uint64_t step = std::min(kAdviseStepBytes, m_length - m_advised);
        // Only a hint: where it is not taken, the reads still work.
        posix_fadvise(m_fd, static_cast<off_t>(m_advised), static_cast<off_t>(step),
                      POSIX_FADV_WILLNEED);
        m_advised += step;
    }
}

bool FileReader::ReadExactly(void* buffer, std::size_t count) {
    if (m_fd < 0)
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t got = ReadSome(out, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        out += got;
        count -= static_cast<std::size_t>(got);
        m_offset += static_cast<std::uint64_t>(got);
    }
    return m_offset < m_length || UnchangedSinceOpen();
}

ssize_t FileReader::ReadSome(unsigned char* out, std::size_t count) {
    const auto offset = static_cast<off_t>(m_offset);
    const std::size_t wholeBlocks = count / kDirectAlignment * kDirectAlignment;
    const bool directFits = wholeBlocks > 0 && m_offset % kDirectAlignment == 0 &&
                            reinterpret_cast<std::uintptr_t>(out) % kDirectAlignment == 0;
    // Set up by the first read it could serve; small reads into any buffer
    // (checksum lists, say) never pay for it.
    if (directFits && !m_directTried)
        OpenDirect();
    if (m_directFd < 0) {
        // Through the cache, with the kernel fetching ahead.
        AdviseAhead(m_offset + count + kAheadBytes);
        return pread(m_fd, out, count, offset);
    }
    if (directFits && !InCache(m_offset, wholeBlocks))
        return pread(m_directFd, out, wholeBlocks, offset);
    // Cached bytes, a tail shorter than a block, or a buffer direct reads
    // cannot fill; no advice here, which would fill the cache after all.
    return pread(m_fd, out, count, offset);
}

bool FileReader::UnchangedSinceOpen() const {
    // Any write or truncation moves the modification time; appending changes
    // the size too. Either means the bytes read are not one version of the file.
    struct stat info {};
    return fstat(m_fd, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == m_length &&
           info.st_mtim.tv_sec == m_modified.tv_sec && info.st_mtim.tv_nsec == m_modified.tv_nsec;
}

void FileReader::Close() {
    if (m_fd >= 0)
        close(m_fd);
    if (m_directFd >= 0)
        close(m_directFd);
    if (m_map != nullptr)
        munmap(m_map, m_length);
    m_fd = -1;
    m_directFd = -1;
    m_directTried = false;
    m_map = nullptr;
    m_length = 0;
    m_offset = 0;
}

void FileReader::BufferFree::operator()(std::uint8_t* buffer) const {
    std::free(buffer);
}

FileReader::Buffer FileReader::AllocateBuffer(std::size_t bytes) {
    // aligned_alloc wants a whole number of alignments.
    const std::size_t rounded =
        (bytes + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
    return Buffer(static_cast<std::uint8_t*>(std::aligned_alloc(kDirectAlignment, rounded)));
}
