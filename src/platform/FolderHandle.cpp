#include "platform/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

FolderHandle::FolderHandle(std::string path)
    : m_path(std::move(path)), m_fd(open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)),
      m_error(m_fd < 0 ? errno : 0) {}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        close(m_fd);
}
