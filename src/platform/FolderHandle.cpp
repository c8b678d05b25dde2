#include "platform/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Where an open descriptor's file lies now, as the kernel names it; empty
// where /proc cannot say.
std::string WhereOpen(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            return std::string();
        if (static_cast<std::size_t>(length) < buffer.size())
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        buffer.resize(buffer.size() * 2);
    }
}

bool Below(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return path.size() > 1 && path.front() == '/';
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

} // namespace

FolderHandle::FolderHandle(std::string path)
    : m_path(std::move(path)), m_fd(open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      m_error(m_fd < 0 ? errno : 0) {}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        close(m_fd);
}

int FolderHandle::OpenBeneath(const std::string& name, int flags) const {
    if (m_fd < 0) {
        errno = EBADF;
        return -1;
    }
    open_how how{};
    how.flags = static_cast<__u64>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH;
    const long fd = syscall(SYS_openat2, m_fd, name.c_str(), &how, sizeof how);
    if (fd >= 0)
        return static_cast<int>(fd);
    // RESOLVE_BENEATH refuses every absolute name and link, and a ".." that
    // leaves the folder and comes back, also where they lead inside it; and
    // kernels before 5.6 have no openat2 (ENOSYS). Then the file the name
    // leads to is held (O_PATH opens nothing), its place checked as the
    // kernel gives it (as realpath would, but of the file held, so a swap
    // meanwhile changes nothing) and that very file opened again.
    if (errno != EXDEV && errno != ENOSYS)
        return -1;
    const int held = openat(m_fd, name.c_str(), O_PATH | O_CLOEXEC);
    if (held < 0)
        return -1;
    const std::string folder = WhereOpen(m_fd);
    const std::string where = WhereOpen(held);
    if (folder.empty() || !Below(where, folder)) {
        close(held);
        errno = EXDEV;
        return -1;
    }
    if ((flags & O_PATH) != 0)
        return held;
    // The file is held: there is no link left to follow or not.
    const int reopened =
        open(("/proc/self/fd/" + std::to_string(held)).c_str(), (flags | O_CLOEXEC) & ~O_NOFOLLOW);
    const int error = errno;
    close(held);
    errno = error;
    return reopened;
}
