#include "platform/FileReader.h"

#include "platform/FolderHandle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

FileReader::~FileReader() {
    Close();
    if (m_notify >= 0)
        close(m_notify);
}

namespace {

// Not in every kernel's headers.
constexpr unsigned long kConfigFsMagic = 0x62656570;
constexpr unsigned long kFuseCtlMagic = 0x65735543;

// File systems whose files the kernel makes as they are read: their sizes
// are 0 or a page, whatever they hold.
bool PseudoFileSystem(const struct statfs& facts) {
    switch (static_cast<unsigned long>(facts.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case kConfigFsMagic:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case BPF_FS_MAGIC:
    case SELINUX_MAGIC:
    case SMACK_MAGIC:
    case BINFMTFS_MAGIC:
    case kFuseCtlMagic:
        return true;
    default:
        return false;
    }
}

// Local file systems that stamp a write with this machine's clock, to the
// second or finer, and whose reads pay no heed to O_NONBLOCK. A network file
// system takes its stamps from the server's clock, which may lag ours.
bool LocalFileSystem(const struct statfs& facts) {
    switch (static_cast<unsigned long>(facts.f_type)) {
    case EXT4_SUPER_MAGIC: // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
        return true;
    default:
        return false;
    }
}

} // namespace

bool FileReader::OpenBeneath(const FolderHandle& folder, const std::string& name,
                             const Pause& pause) {
    m_beneath = &folder;
    const bool opened = Open(name, pause);
    m_beneath = nullptr;
    return opened;
}

bool FileReader::Open(const std::string& path, const Pause& pause, PathSeen,
                      const SeenVersion* seenVersion) {
    Close();
    m_failure = {};
    m_pause = pause;
    const FolderHandle* walkedFrom =
        seenVersion && seenVersion->walkedFrom ? seenVersion->walkedFrom.get() : nullptr;
    const auto deadline = std::chrono::steady_clock::now() + kLeaseWait;
    // A retry looks again: the path may be another file by then.
    while (!OpenOnce(path, walkedFrom)) {
        const int error = errno;
        // A lease break under way: the holder is being asked to let go.
        const bool leased = error == EWOULDBLOCK || error == EAGAIN;
        if (!leased || !pause || std::chrono::steady_clock::now() >= deadline ||
            !pause(kLeaseRetry))
            return Fail(FileReadFailure::Kind::Unreadable, error);
    }
    return true;
}

namespace {

// The path as found below `folder` by a walk: no link on the way is
// followed, the last name's included, and nothing outside it is reached.
int HoldWalked(const FolderHandle& folder, const std::string& path) {
    const std::string& top = folder.Path();
    const bool below = top == "/" ? path.size() > 1 && path.front() == '/'
                                  : path.size() > top.size() + 1 && path.starts_with(top) &&
                                        path[top.size()] == '/';
    if (folder.Fd() < 0 || !below) {
        errno = folder.Fd() < 0 ? ENOENT : EINVAL;
        return -1;
    }
    const std::string relative = path.substr(top == "/" ? 1 : top.size() + 1);
    struct open_how how {};
    how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    const long fd = syscall(SYS_openat2, folder.Fd(), relative.c_str(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS)
        return static_cast<int>(fd);
    // Kernels before 5.6: the last name at least is not followed.
    return open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
}

// /proc/kmsg: each read takes the kernel's messages away from the system
// log. It is known by its place, the name kmsg in a proc file system's top.
bool KernelLog(int pathFd) {
    char target[PATH_MAX];
    const std::string self = "/proc/self/fd/" + std::to_string(pathFd);
    const ssize_t length = readlink(self.c_str(), target, sizeof target - 1);
    if (length <= 0)
        return false;
    const std::string name(target, static_cast<std::size_t>(length));
    const std::size_t slash = name.rfind('/');
    if (slash == std::string::npos || name.compare(slash + 1, std::string::npos, "kmsg") != 0)
        return false;
    struct stat parent {};
    struct statfs facts {};
    const std::string folder = slash == 0 ? "/" : name.substr(0, slash);
    // The top folder of a proc file system is inode 1.
    return stat(folder.c_str(), &parent) == 0 && parent.st_ino == 1 &&
           statfs(folder.c_str(), &facts) == 0 &&
           static_cast<unsigned long>(facts.f_type) == PROC_SUPER_MAGIC;
}

} // namespace

bool FileReader::OpenOnce(const std::string& path, const FolderHandle* walkedFrom) {
    // The path is first taken hold of without opening what it names (O_PATH):
    // a FIFO's or device's open has effects (a blocked writer let go, a
    // driver told), so only a file confirmed regular is opened, through the
    // hold, which keeps the very file confirmed.
    // A checked list's entry is held as its name leads beneath the list's
    // folder (links inside it followed); a walked row as found by the walk.
    const int held = m_beneath    ? m_beneath->OpenBeneath(path, O_PATH)
                     : walkedFrom ? HoldWalked(*walkedFrom, path)
                                  : open(path.c_str(), O_PATH | O_CLOEXEC);
    if (held < 0)
        return false;
    struct stat info {};
    const bool regular = fstat(held, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= 0;
    const int statusError = errno;
    if (regular && (!m_deviceKnown || m_device != info.st_dev)) {
        // A reader goes through many files of one file system in a row (a
        // file list): its kind is asked once per device.
        struct statfs facts {};
        m_deviceKnown = fstatfs(held, &facts) == 0;
        m_device = info.st_dev;
        m_devicePseudo = m_deviceKnown && PseudoFileSystem(facts);
        m_deviceLocal = m_deviceKnown && LocalFileSystem(facts);
        m_deviceProc =
            m_deviceKnown && static_cast<unsigned long>(facts.f_type) == PROC_SUPER_MAGIC;
    }
    if (!regular || (m_deviceProc && KernelLog(held))) {
        close(held);
        errno = regular || info.st_mode != 0 ? 0 : statusError; // no file: no reason to give
        return false;
    }
    // O_NONBLOCK keeps the open of a leased file from waiting for the holder,
    // and a pseudo file's read from waiting for data; it is dropped for
    // files whose reads may heed it otherwise (network file systems).
    const std::string self = "/proc/self/fd/" + std::to_string(held);
    const int fd = open(self.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    const int openError = errno;
    close(held);
    if (fd < 0) {
        errno = openError;
        return false;
    }
    m_fd = fd;
    const auto refuse = [this](int error) {
        Close();
        errno = error;
        return false;
    };
    // A stream (trace_pipe) gives without end, or waits for more: it is no
    // file whose bytes have a digest.
    if (m_devicePseudo && lseek(fd, 0, SEEK_CUR) < 0 && errno == ESPIPE)
        return refuse(0);
    // Of the flags F_SETFL sets, the open gave O_NONBLOCK alone: none clears it.
    if (!m_deviceLocal && !m_devicePseudo && fcntl(fd, F_SETFL, 0) != 0)
        return refuse(errno);
    m_opened = FileVersion::Of(info);
    m_sizeKnown = info.st_size > 0 && !m_devicePseudo;
    m_length = m_sizeKnown ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_offset = 0;
    m_advised = 0;
    return true;
}

bool FileReader::HoldsVersion(const FileVersion& expected) {
    // No watch stood between the two reads: any moved status time is a change.
    if (m_fd >= 0 && expected.SameBytesAs(m_opened, false))
        return true;
    return Fail(FileReadFailure::Kind::Changed);
}

bool FileReader::OnPseudoFileSystem(const std::string& path) {
    struct statfs facts {};
    return statfs(path.c_str(), &facts) == 0 && PseudoFileSystem(facts);
}

bool FileReader::Fail(FileReadFailure::Kind kind, int error) {
    m_failure = {kind, kind == FileReadFailure::Kind::Unreadable ? error : 0};
    return false;
}

std::time_t FileReader::StampClockSeconds() {
    struct timespec now {};
    // A write stamps the time of the clock's last tick; seconds whole here
    // leave room for that tick and for the file system's own rounding.
    return clock_gettime(CLOCK_REALTIME, &now) == 0 ? now.tv_sec : 0;
}

bool FileReader::Settled() const {
    return m_deviceLocal && m_opened.changed.tv_sec + kSettledAge.count() < StampClockSeconds();
}

bool FileReader::BeginReading(std::size_t count) {
    m_reading = true;
    if (m_sizeKnown && m_offset == 0 && count >= m_length && Settled())
        return true;
    Watch();
    // The status the end is compared with is taken once the watch is set, so
    // that no write can fall between the two unseen; until then none watched.
    struct stat now {};
    if (fstat(m_fd, &now) != 0)
        return Fail(FileReadFailure::Kind::Unreadable, errno);
    if (!m_opened.SameBytesAs(FileVersion::Of(now), false))
        return Fail(FileReadFailure::Kind::Changed);
    m_opened = FileVersion::Of(now);
    return true;
}

namespace {

// Told of a lease's break instead of SIGIO, whose default ends the process;
// SIGURG's default is to pass it over. No handler is set: the reader asks
// the lease itself.
constexpr int kLeaseSignal = SIGURG;

// A read lease held for one call's reads, let go of when the call ends, so
// that a writer's open waits at most that long.
class CallLease {
public:
    // `fd` is the reader's own: a read that fails closes the file (which
    // lets the lease go) and sets it to -1, and a descriptor number closed
    // may be another file's by the time the call ends.
    CallLease(const int& fd, bool held) : m_fd(fd), m_held(held) {}
    ~CallLease() { StillHeld(); }
    CallLease(const CallLease&) = delete;
    CallLease& operator=(const CallLease&) = delete;
    // Lets go; whether nobody opened the file for writing meanwhile (which
    // breaks the lease).
    bool StillHeld() {
        if (!m_held || m_fd < 0)
            return false;
        m_held = false;
        const bool unbroken = fcntl(m_fd, F_GETLEASE) == F_RDLCK;
        fcntl(m_fd, F_SETLEASE, F_UNLCK);
        return unbroken;
    }

private:
    const int& m_fd;
    bool m_held;
};

} // namespace

FileReader::Lease FileReader::TakeLease() {
    // A pseudo file's content is made as it is read: no writer makes it.
    if (m_leaseUnavailable || m_devicePseudo)
        return Lease::Unavailable;
    // Asked for before every lease: letting a lease go sets the file's
    // signal back to SIGIO, which would end the process at the next break.
    if (fcntl(m_fd, F_SETSIG, kLeaseSignal) != 0) {
        m_leaseUnavailable = true;
        return Lease::Unavailable;
    }
    // Granted only while no one has the file open for writing (a mapping
    // made for writing included); the first open for writing breaks it.
    if (fcntl(m_fd, F_SETLEASE, F_RDLCK) == 0)
        return Lease::Held;
    if (errno == EAGAIN)
        return Lease::WriterOpen;
    // Not the owner, no CAP_LEASE, or a file system without leases.
    m_leaseUnavailable = true;
    return Lease::Unavailable;
}

void FileReader::Watch() {
    // One instance for every file this reader opens: making and closing one
    // per file costs more than reading a small file (the close waits for the
    // kernel to retire its marks).
    if (m_notify < 0)
        m_notify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_notify < 0)
        return; // out of inotify instances: the check at the end still runs
    // A file left before its end was looked at (a failed read, a stop, a
    // write seen) left its events queued. Files by the ten thousand would
    // fill the queue, and its overflow would then mark every later file as
    // written to.
    if (!m_queueEmptied)
        ReadQueue(-1);
    // The open file itself, not whatever its path names by now.
    const std::string self = "/proc/self/fd/" + std::to_string(m_fd);
    m_watch = inotify_add_watch(m_notify, self.c_str(), IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE);
    m_queueEmptied = false;
}

bool FileReader::WrittenSinceOpen() {
    return WriteSeen() && !Fail(FileReadFailure::Kind::Changed);
}

bool FileReader::WriteSeen() {
    if (m_writeSeen || m_watch < 0)
        return m_writeSeen;
    m_writeSeen = ReadQueue(m_watch);
    return m_writeSeen;
}

bool FileReader::ReadQueue(int watch) {
    alignas(struct inotify_event) char events[4096];
    for (;;) {
        const ssize_t got = read(m_notify, events, sizeof events);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            m_queueEmptied = true; // nothing new (EAGAIN)
            return false;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(events + at);
            // A status change alone (IN_ATTRIB) is judged by Unchanged, which
            // tells a deletion or chmod from a time set back over a write.
            // Events of files read before (their watch's removal, late
            // writes) are passed over; an overflow may have lost this one's.
            const bool ours = watch >= 0 && (event->wd == watch || (event->mask & IN_Q_OVERFLOW));
            if (ours && (event->mask & (IN_MODIFY | IN_CLOSE_WRITE | IN_Q_OVERFLOW)))
                return true;
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
        }
        // Room left for one more event of any size: the queue was empty.
        if (static_cast<std::size_t>(got) + sizeof(struct inotify_event) + NAME_MAX + 1 <=
            sizeof events) {
            m_queueEmptied = true;
            return false;
        }
    }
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
        return Fail(FileReadFailure::Kind::Unreadable, EBADF);
    // A write under way when the read begins, or begun before it ends, may
    // have stamped the file's times before its first look and be reported
    // after its last: only a lease held over the reads rules one out.
    const Lease lease = TakeLease();
    if (lease == Lease::WriterOpen)
        return Fail(FileReadFailure::Kind::Changed);
    CallLease held(m_fd, lease == Lease::Held);
    if (!m_reading && !BeginReading(count))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t got = ReadSome(out, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Fail(FileReadFailure::Kind::Unreadable, errno);
        if (got == 0)
            return Fail(FileReadFailure::Kind::Changed); // it shrank
        out += got;
        count -= static_cast<std::size_t>(got);
        m_offset += static_cast<std::uint64_t>(got);
    }
    if (lease == Lease::Held && !held.StillHeld())
        return Fail(FileReadFailure::Kind::Changed);
    if (m_offset >= m_length && !Unchanged())
        return Fail(FileReadFailure::Kind::Changed);
    return true;
}

bool FileReader::Read(void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (m_fd < 0)
        return Fail(FileReadFailure::Kind::Unreadable, EBADF);
    const Lease lease = TakeLease();
    if (lease == Lease::WriterOpen)
        return Fail(FileReadFailure::Kind::Changed);
    CallLease held(m_fd, lease == Lease::Held);
    if (!m_reading && !BeginReading(count))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (got < count) {
        // read, not pread: some pseudo files cannot be read at an offset.
        const ssize_t some = read(m_fd, out + got, count - got);
        if (some < 0 && errno == EINTR)
            continue;
        // A pseudo file read without blocking has nothing yet.
        if (some < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!WaitForData())
                return false;
            continue;
        }
        if (some < 0)
            return Fail(FileReadFailure::Kind::Unreadable, errno);
        if (some == 0) {
            m_quiet.Reset();
            const bool unbroken = lease != Lease::Held || held.StillHeld();
            return (unbroken && Unchanged()) || Fail(FileReadFailure::Kind::Changed);
        }
        m_quiet.Reset();
        got += static_cast<std::size_t>(some);
        m_offset += static_cast<std::uint64_t>(some);
    }
    if (lease == Lease::Held && !held.StillHeld())
        return Fail(FileReadFailure::Kind::Changed);
    return true;
}

bool FileReader::WaitForData() {
    switch (m_quiet.Step(m_fd, m_pause)) {
    case QuietWait::Outcome::Again:
        return true;
    case QuietWait::Outcome::TooQuiet:
        return Fail(FileReadFailure::Kind::Unreadable, ETIMEDOUT);
    case QuietWait::Outcome::Stopped:
        return Fail(FileReadFailure::Kind::Unreadable, EINTR);
    case QuietWait::Outcome::Failed:
        break;
    }
    return Fail(FileReadFailure::Kind::Unreadable, errno);
}

ssize_t FileReader::ReadSome(unsigned char* out, std::size_t count) {
    const auto offset = static_cast<off_t>(m_offset);
    const std::size_t wholeBlocks = count / kDirectAlignment * kDirectAlignment;
    const bool directFits = wholeBlocks > 0 && m_offset % kDirectAlignment == 0 &&
                            reinterpret_cast<std::uintptr_t>(out) % kDirectAlignment == 0;
    // Set up by the first read it could serve; small reads into any buffer
    // (checksum lists, say) never pay for it.
    if (directFits && !m_directTried) {
        if (m_length >= kDirectMinBytes)
            OpenDirect();
        m_directTried = true;
    }
    if (m_directFd < 0) {
        // Through the cache, with the kernel fetching ahead; a file read in
        // one call needs no hints (most files of a folder are small).
        if (m_offset != 0 || count < m_length) {
            if (m_advised == 0)
                posix_fadvise(m_fd, 0, 0, POSIX_FADV_SEQUENTIAL);
            AdviseAhead(m_offset + count + kAheadBytes);
        }
        return pread(m_fd, out, count, offset);
    }
    if (directFits && !InCache(m_offset, wholeBlocks))
        return pread(m_directFd, out, wholeBlocks, offset);
    // Cached bytes, a tail shorter than a block, or a buffer direct reads
    // cannot fill; no advice here, which would fill the cache after all.
    return pread(m_fd, out, count, offset);
}

bool FileReader::Unchanged() {
    // The watch sees writes within the same time-stamp tick, and writers
    // that set the time back; the status below covers what it cannot see
    // (no inotify left, a write made on another NFS client), and every write
    // to a settled file read without a watch.
    if (WriteSeen())
        return false;
    struct stat now {};
    return fstat(m_fd, &now) == 0 && m_opened.SameBytesAs(FileVersion::Of(now), m_watch >= 0);
}

void FileReader::Close() {
    if (m_watch >= 0)
        inotify_rm_watch(m_notify, m_watch);
    if (m_fd >= 0)
        close(m_fd);
    if (m_directFd >= 0)
        close(m_directFd);
    if (m_map != nullptr)
        munmap(m_map, m_length);
    m_fd = -1;
    m_watch = -1;
    m_directFd = -1;
    m_directTried = false;
    m_map = nullptr;
    m_length = 0;
    m_offset = 0;
    m_sizeKnown = true;
    m_writeSeen = false;
    m_leaseUnavailable = false;
    m_quiet.Reset();
    m_reading = false;
}

void FileReader::BufferFree::operator()(std::uint8_t* buffer) const {
    std::free(buffer);
}

FileReader::Buffer FileReader::AllocateBuffer(std::size_t bytes) {
    // aligned_alloc wants a whole number of alignments.
    const std::size_t rounded =
        (bytes + kDirectAlignment - 1) / kDirectAlignment * kDirectAlignment;
    Buffer buffer(static_cast<std::uint8_t*>(std::aligned_alloc(kDirectAlignment, rounded)));
    // Every page made in one call rather than in a fault each as the reads
    // first touch them: a file list's worker fills its whole buffer with
    // small files. Kernels before 5.14 refuse the advice; the faults remain.
    if (buffer)
        (void)madvise(buffer.get(), rounded, MADV_POPULATE_WRITE);
    return buffer;
}
