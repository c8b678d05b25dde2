#include "platform/AtomicFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <random>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Closes the descriptor it holds when it goes out of scope.
class UniqueFd {
public:
    explicit UniqueFd(int fd) : m_fd(fd) {}
    ~UniqueFd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int Get() const { return m_fd; }
    // Closes now and reports whether the close succeeded (it can report a
    // failed write-back on some file systems).
    bool Close() {
        int fd = m_fd;
        m_fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Removes the temporary file unless it has been renamed into place.
class TempFileGuard {
public:
    explicit TempFileGuard(std::string path) : m_path(std::move(path)) {}
    ~TempFileGuard() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TempFileGuard(const TempFileGuard&) = delete;
    TempFileGuard& operator=(const TempFileGuard&) = delete;
    void Release() { m_path.clear(); }

private:
    std::string m_path;
};

// A write beyond RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the
// process. Ignored, the write fails with EFBIG instead and the old file stays.
// Only the default is replaced: a handler the program set stays in force.
void IgnoreFileSizeSignal() {
    struct sigaction current {};
    if (sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
        !(current.sa_flags & SA_SIGINFO)) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, nullptr);
    }
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes the bytes of `bytes` from index `from` on at the same offset.
bool WriteAt(int fd, const std::string& bytes, std::size_t from) {
    std::size_t done = from;
    while (done < bytes.size()) {
        ssize_t n =
            ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

// Gives a folder we have just made to its owner-to-be, through a descriptor:
// should the name have been swapped for a link or a file meanwhile, nothing
// else is given away.
bool GiveFolder(const std::string& folder, NewEntryOwner& owner) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Get() >= 0 && ::fchown(fd.Get(), owner.uid, owner.gid) == 0)
        return true;
    owner.refused = true;
    return false;
}

constexpr std::string_view kTemporaryPrefix = ".quorbix-tmp-";
constexpr std::size_t kTemporaryDigits = 16;

} // namespace

ReadOutcome ReadSmallFile(const std::string& path, std::size_t maxBytes, SmallFile& out,
                          bool followLinks) {
    out = SmallFile{};
    // O_NONBLOCK: opening a FIFO for reading must not wait for a writer.
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW);
    UniqueFd fd(::open(path.c_str(), flags));
    if (fd.Get() < 0)
        return errno == ENOENT ? ReadOutcome::Missing : ReadOutcome::Unusable;
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode))
        return ReadOutcome::Unusable;
    if (static_cast<unsigned long long>(st.st_size) > maxBytes)
        return ReadOutcome::TooLarge;

    // The size may change while we read; never take more than the cap.
    std::vector<char> chunk(std::size_t{64} * 1024);
    std::string bytes;
    for (;;) {
        ssize_t n = ::read(fd.Get(), chunk.data(), chunk.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return ReadOutcome::Unusable;
        }
        if (n == 0)
            break;
        bytes.append(chunk.data(), static_cast<std::size_t>(n));
        if (bytes.size() > maxBytes)
            return ReadOutcome::TooLarge; // grown while read
    }
    out.bytes = std::move(bytes);
    out.mode = st.st_mode & 07777;
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    out.device = st.st_dev;
    out.inode = st.st_ino;
    return ReadOutcome::Read;
}

std::string ParentFolder(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::optional<NewEntryOwner> OwnerForNewEntries(const std::string& path) {
    if (::geteuid() != 0 || path.empty())
        return std::nullopt;
    std::string folder = path;
    for (;;) {
        struct stat st {};
        if (::stat(folder.c_str(), &st) == 0) {
            if (!S_ISDIR(st.st_mode) || st.st_uid == 0)
                return std::nullopt;
            return NewEntryOwner{st.st_uid, st.st_gid};
        }
        if (folder == "/" || folder == ".")
            return std::nullopt;
        folder = ParentFolder(folder);
    }
}

bool MakeFolders(const std::string& folder, mode_t mode, NewEntryOwner* owner) {
    if (folder.empty())
        return false;
    std::size_t pos = 0;
    for (;;) {
        std::size_t slash = folder.find('/', pos);
        std::string prefix = folder.substr(0, slash);
        if (!prefix.empty()) {
            if (::mkdir(prefix.c_str(), mode) == 0) {
                if (owner && !GiveFolder(prefix, *owner)) {
                    ::rmdir(prefix.c_str());
                    return false;
                }
            } else {
                struct stat st {};
                // An existing folder (or a link to one) is fine; anything else is not.
                if (errno != EEXIST || ::stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                    return false;
            }
        }
        if (slash == std::string::npos)
            return true;
        pos = slash + 1;
    }
}

std::string FinalLinkTarget(const std::string& path) {
    std::string current = path;
    // The kernel's own limit on links followed in one lookup.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        for (;;) {
            ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
            if (n < 0)
                return {};
            if (static_cast<std::size_t>(n) < target.size()) {
                target.resize(static_cast<std::size_t>(n));
                break;
            }
            target.resize(target.size() * 2);
        }
        std::string next(target.begin(), target.end());
        if (next.empty())
            return {};
        if (next.front() == '/') {
            current = next;
        } else {
            current = ParentFolder(current);
            current += '/';
            current += next;
        }
    }
    return {};
}

std::string NewTemporaryFileName() {
    static std::mutex lock;
    static std::mt19937_64 random{std::random_device{}()};
    std::uint64_t value = 0;
    {
        std::lock_guard<std::mutex> hold(lock);
        value = random();
    }
    std::string name(kTemporaryPrefix);
    for (int shift = 60; shift >= 0; shift -= 4)
        name += "0123456789abcdef"[(value >> shift) & 0xF];
    return name;
}

bool IsTemporaryFileName(std::string_view name) {
    if (name.size() != kTemporaryPrefix.size() + kTemporaryDigits ||
        !name.starts_with(kTemporaryPrefix))
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(kTemporaryPrefix.size()),
                       name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

void RemoveStaleTemporaryFiles(const std::string& folder, long minAgeSeconds) {
    UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() < 0)
        return;
    struct stat folderInfo {};
    if (::fstat(fd.Get(), &folderInfo) != 0)
        return;
    // The stream owns a duplicate, so `fd` stays ours to use and close.
    const int listed = ::dup(fd.Get());
    if (listed < 0)
        return;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(listed), &::closedir);
    if (!dir) {
        ::close(listed);
        return;
    }
    const uid_t us = ::geteuid();
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (!IsTemporaryFileName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(fd.Get(), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(st.st_mode) || st.st_nlink != 1)
            continue;
        const bool ours = st.st_uid == us || (us == 0 && st.st_uid == folderInfo.st_uid);
        if (ours && now - st.st_mtime >= minAgeSeconds)
            ::unlinkat(fd.Get(), entry->d_name, 0);
    }
}

bool ReplaceFileAtomically(const std::string& path, const std::string& bytes, mode_t mode,
                           const SmallFile* previous, NewEntryOwner* newOwner) {
    IgnoreFileSizeSignal();
    const std::string folder = ParentFolder(path);
    std::string tempPath;
    int created = -1;
    // Another writer's temporary may hold a name drawn: draw again.
    for (int attempt = 0; attempt < 100 && created < 0; ++attempt) {
        tempPath = folder + "/" + NewTemporaryFileName();
        created =
            ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (created < 0 && errno != EEXIST)
            return false;
    }
    UniqueFd fd(created);
    if (fd.Get() < 0)
        return false;
    TempFileGuard guard(tempPath);

    if (!WriteAll(fd.Get(), bytes) || ::fchmod(fd.Get(), mode) != 0)
        return false;
    // As root, keep the file its owner's: a root-run program must not take
    // over a user's settings file.
    if (previous && ::geteuid() == 0 && ::fchown(fd.Get(), previous->uid, previous->gid) != 0)
        return false;
    if (!previous && newOwner && ::fchown(fd.Get(), newOwner->uid, newOwner->gid) != 0) {
        newOwner->refused = true;
        return false;
    }
    if (::fsync(fd.Get()) != 0 || !fd.Close())
        return false;
    if (::rename(tempPath.c_str(), path.c_str()) != 0)
        return false;
    guard.Release();
    SyncFolder(folder);
    return true;
}

bool CanCreateFilesIn(const std::string& folder) {
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool RewriteFileInPlace(const std::string& path, const std::string& bytes,
                        const SmallFile& previous) {
    IgnoreFileSizeSignal();
    UniqueFd fd(::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.Get() < 0)
        return false;
    // Never write over another file than the one read, nor over bytes added
    // since: they were not read.
    struct stat st {};
    if (::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_dev != previous.device ||
        st.st_ino != previous.inode ||
        static_cast<unsigned long long>(st.st_size) != previous.bytes.size())
        return false;
    const std::string& old = previous.bytes;
    // A longer file grows by its new tail first, while every old byte is
    // still in place: a full disk or a size limit stops it there, and cutting
    // the tail off again leaves the old file. Reserving the room instead
    // (fallocate) is refused on many file systems (exFAT, NFSv3, FUSE). The
    // sync makes a file system that reports a full disk only on write-back
    // (NFS) report it here too.
    if (bytes.size() > old.size()) {
        if (!WriteAt(fd.Get(), bytes, old.size()) || ::fsync(fd.Get()) != 0) {
            if (::ftruncate(fd.Get(), static_cast<off_t>(old.size())) == 0)
                ::fsync(fd.Get());
            return false;
        }
    }
    // The rest overwrites blocks the file already has. Should it fail all the
    // same, the old bytes go back.
    const std::string head = bytes.substr(0, std::min(bytes.size(), old.size()));
    if (!WriteAt(fd.Get(), head, 0) || ::fsync(fd.Get()) != 0 ||
        ::ftruncate(fd.Get(), static_cast<off_t>(bytes.size())) != 0 || ::fsync(fd.Get()) != 0) {
        if (WriteAt(fd.Get(), old, 0) && ::ftruncate(fd.Get(), static_cast<off_t>(old.size())) == 0)
            ::fsync(fd.Get());
        return false;
    }
    return fd.Close();
}
