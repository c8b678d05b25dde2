#include "platform/FileReader.h"

#include "platform/FolderHandle.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <linux/magic.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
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

bool FileReader::Open(const std::string& path, const Pause& pause, PathSeen seen,
                      const SeenVersion* seenVersion) {
    Close();
    m_failure = {};
    const auto deadline = std::chrono::steady_clock::now() + kLeaseWait;
    // A retry looks again: the path may be another file by then.
    for (bool look = seen != PathSeen::RegularFile;
         !OpenOnce(path, look, look ? nullptr : seenVersion); look = true) {
        const int error = errno;
        // A lease break under way: the holder is being asked to let go.
        const bool leased = error == EWOULDBLOCK || error == EAGAIN;
        if (!leased || !pause || std::chrono::steady_clock::now() >= deadline ||
            !pause(kLeaseRetry))
            return Fail(FileReadFailure::Kind::Unreadable, error);
    }
    return true;
}

bool FileReader::OpenOnce(const std::string& path, bool look, const SeenVersion* seen) {
    // Devices and FIFOs are not opened at all: opening some has effects.
    // Each retry looks again, so a path that has become one meanwhile is not
    // waited for either.
    struct stat info {};
    if (look) {
        if (StatusOf(path, info) != 0)
            return false;
        if (!S_ISREG(info.st_mode)) {
            errno = 0; // not a file: no reason to give
            return false;
        }
    }
    // O_NONBLOCK keeps the open of a FIFO without writer from waiting, should
    // one take the path's place now, and the open of a leased file from
    // waiting for the holder; it is dropped once the file is known.
    int fd = OpenPath(path, O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    m_fd = fd;
    // The version a look saw stands for the file's own status; the check at
    // the end of the read holds the file read to it.
    if (seen && TakesSeenVersion(*seen)) {
        m_opened = seen->version;
        m_seenOnly = true;
        m_sizeKnown = true;
        m_length = static_cast<std::uint64_t>(seen->version.size);
        m_offset = 0;
        m_advised = 0;
        return true;
    }
    const auto refuse = [this](int error) {
        Close();
        errno = error;
        return false;
    };
    // The path may have been replaced since the check above.
    if (fstat(fd, &info) != 0)
        return refuse(errno);
    if (!S_ISREG(info.st_mode) || info.st_size < 0)
        return refuse(0);
    // A reader goes through many files of one file system in a row (a file
    // list): its kind is asked once per device.
    if (!m_deviceKnown || m_device != info.st_dev) {
        struct statfs facts {};
        m_deviceKnown = fstatfs(fd, &facts) == 0;
        m_device = info.st_dev;
        m_devicePseudo = m_deviceKnown && PseudoFileSystem(facts);
        m_deviceLocal = m_deviceKnown && LocalFileSystem(facts);
    }
    // Of the flags F_SETFL sets, the open gave O_NONBLOCK alone: none clears it.
    if (!m_deviceLocal && fcntl(fd, F_SETFL, 0) != 0)
        return refuse(errno);
    m_opened = FileVersion::Of(info);
    m_sizeKnown = info.st_size > 0 && !m_devicePseudo;
    m_length = m_sizeKnown ? static_cast<std::uint64_t>(info.st_size) : 0;
    m_offset = 0;
    m_advised = 0;
    return true;
}

bool FileReader::HoldsVersion(const FileVersion& expected) {
    if (m_fd >= 0 && expected.SameBytesAs(m_opened))
        return true;
    return Fail(FileReadFailure::Kind::Changed);
}

bool FileReader::OpenBeneath(const FolderHandle& folder, const std::string& name,
                             const Pause& pause) {
    m_beneath = &folder;
    const bool opened = Open(name, pause);
    m_beneath = nullptr;
    return opened;
}

int FileReader::StatusOf(const std::string& path, struct stat& info) const {
    if (!m_beneath)
        return stat(path.c_str(), &info);
    // O_PATH: a device or FIFO there is not opened.
    const int fd = m_beneath->OpenBeneath(path, O_PATH);
    if (fd < 0)
        return -1;
    const int status = fstat(fd, &info);
    const int error = errno;
    close(fd);
    errno = error;
    return status;
}

int FileReader::OpenPath(const std::string& path, int flags) const {
    return m_beneath ? m_beneath->OpenBeneath(path, flags) : open(path.c_str(), flags);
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

bool FileReader::TakesSeenVersion(const SeenVersion& seen) const {
    const FileVersion& version = seen.version;
    return S_ISREG(version.mode) && version.size > 0 && m_deviceKnown &&
           version.device == m_device && m_deviceLocal && !m_devicePseudo &&
           version.changed.tv_sec + kSettledAge.count() < seen.lookedAt;
}

bool FileReader::BeginReading(std::size_t count) {
    m_reading = true;
    if (m_sizeKnown && m_offset == 0 && count >= m_length && Settled())
        return true;
    Watch();
    // The status the end is compared with is taken once the watch is set, so
    // that no write can fall between the two unseen.
    struct stat now {};
    if (fstat(m_fd, &now) != 0)
        return Fail(FileReadFailure::Kind::Unreadable, errno);
    if (!m_opened.SameBytesAs(FileVersion::Of(now)))
        return FailRead(FileReadFailure::Kind::Changed);
    m_opened = FileVersion::Of(now);
    m_seenOnly = false;
    return true;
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
    if (!m_reading && !BeginReading(count))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (count > 0) {
        const ssize_t got = ReadSome(out, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FailRead(FileReadFailure::Kind::Unreadable, errno);
        if (got == 0)
            return Fail(FileReadFailure::Kind::Changed); // it shrank
        out += got;
        count -= static_cast<std::size_t>(got);
        m_offset += static_cast<std::uint64_t>(got);
    }
    if (m_offset >= m_length && !Unchanged())
        return FailRead(FileReadFailure::Kind::Changed);
    return true;
}

bool FileReader::FailRead(FileReadFailure::Kind kind, int error) {
    // Opened on a look's word alone, the path may have led elsewhere by the
    // open: something that is no file is refused as the open refuses it.
    struct stat now {};
    if (m_seenOnly && fstat(m_fd, &now) == 0 && !S_ISREG(now.st_mode))
        return Fail(FileReadFailure::Kind::Unreadable, 0);
    return Fail(kind, error);
}

bool FileReader::Read(void* buffer, std::size_t count, std::size_t& got) {
    got = 0;
    if (m_fd < 0)
        return Fail(FileReadFailure::Kind::Unreadable, EBADF);
    if (!m_reading && !BeginReading(count))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    while (got < count) {
        // read, not pread: some pseudo files cannot be read at an offset.
        const ssize_t some = read(m_fd, out + got, count - got);
        if (some < 0 && errno == EINTR)
            continue;
        if (some < 0)
            return Fail(FileReadFailure::Kind::Unreadable, errno);
        if (some == 0)
            return Unchanged() || Fail(FileReadFailure::Kind::Changed);
        got += static_cast<std::size_t>(some);
        m_offset += static_cast<std::uint64_t>(some);
    }
    return true;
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
    return fstat(m_fd, &now) == 0 && m_opened.SameBytesAs(FileVersion::Of(now));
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
    m_seenOnly = false;
    m_writeSeen = false;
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
