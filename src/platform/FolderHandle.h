#pragma once
#include <string>

// A folder held open (O_PATH) so that names can be resolved beneath it: a
// name that leads out of it, by "..", an absolute path or a symbolic link,
// is refused however the folder's path or its entries change meanwhile.
// Closed on destruction.
class FolderHandle {
public:
    // Opens the folder at `path` (links followed); Valid() tells whether it
    // could, errno why not.
    explicit FolderHandle(const std::string& path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool Valid() const { return m_fd >= 0; }
    int Fd() const { return m_fd; }

    // Opens `name` with `flags` (those of open(2), O_CLOEXEC added) where it
    // leads beneath the folder: the descriptor, or -1 with errno, EXDEV for a
    // name that leads outside it. A link or ".." that stays inside is fine.
    int OpenBeneath(const std::string& name, int flags) const;

private:
    int m_fd = -1;
};
