#include "platform/FileReader.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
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
    AdviseAhead(m_offset + count + kAheadBytes);
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        ssize_t got = read(m_fd, out, count);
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
    m_fd = -1;
    m_length = 0;
    m_offset = 0;
}
