#pragma once
#include <string>

// A folder held open (O_PATH), so that names can be resolved beneath it and
// what was found below it opened again from it: a name that leads out of it,
// by "..", an absolute path or a symbolic link that has taken the place of a
// folder or file since, is refused however the folder's path or its entries
// change meanwhile. Closed on destruction.
class FolderHandle {
public:
    // Opens the folder at `path`, following links in it: the folder the user
    // named is what it leads to. Valid() tells whether it could, Error() why not.
    explicit FolderHandle(std::string path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    bool Valid() const { return m_fd >= 0; }
    // -1 where it could not be opened.
    int Fd() const { return m_fd; }
    int Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

    // Opens `name` with `flags` (those of open(2), O_CLOEXEC added) where it
    // leads beneath the folder: the descriptor, or -1 with errno, EXDEV for a
    // name that leads outside it. A link or ".." that stays inside is fine.
    int OpenBeneath(const std::string& name, int flags) const;

private:
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};
