#pragma once
#include <string>

// A folder held open (O_PATH): what was found below it can be opened again
// from it, without following a link that has taken the place of a folder or
// file on the way since. Closed on destruction.
class FolderHandle {
public:
    // Follows links in `path`: the folder the user named is what it leads to.
    explicit FolderHandle(std::string path);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;

    // -1 where it could not be opened; Error then says why.
    int Fd() const { return m_fd; }
    int Error() const { return m_error; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
    int m_fd = -1;
    int m_error = 0;
};
