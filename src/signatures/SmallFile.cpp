/*
 * Reads a whole regular file into memory, up to a limit. The file is opened first and judged
 * through its descriptor, so the file tested is the one read, and a guard closes it on each way
 * out. Bytes are handed back only with status Read; a read that fails midway leaves none.
 */
#include "signatures/SmallFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would close the same number twice, by then perhaps another file's.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

SmallFile ReadSmallFile(const std::string& path, std::size_t limit) {
    SmallFile file;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and O_NOCTTY keeps a terminal
    // from becoming the process's controlling one.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0) {
        file.status = errno == ENOENT || errno == ENOTDIR ? SmallFile::Status::Missing
                                                          : SmallFile::Status::Unreadable;
        return file;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        file.status = SmallFile::Status::Unreadable;
        return file;
    }
    // A file of exactly the limit passes: with the default, 1048576 bytes are read and 1048577 are
    // refused.
    if (static_cast<std::size_t>(status.st_size) > limit) {
        file.status = SmallFile::Status::TooLarge;
        return file;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            file.status = SmallFile::Status::Unreadable;
            file.bytes.clear();
            return file;
        }
        if (got == 0)
            break;
        file.bytes.append(buffer, static_cast<std::size_t>(got));
        // A file that grows while read is held to the limit too.
        if (file.bytes.size() > limit) {
            file.status = SmallFile::Status::TooLarge;
            file.bytes.clear();
            return file;
        }
    }
    file.status = SmallFile::Status::Read;
    return file;
}
