#include "platform/FolderHandle.h"

#include <fcntl.h>
#include <unistd.h>
#include <utility>

FolderHandle::FolderHandle(std::string path)
    : m_path(std::move(path)), m_fd(open(m_path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)) {}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0)
        close(m_fd);
}
