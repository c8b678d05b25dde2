#pragma once
#include "platform/FileReadFailure.h"
#include "platform/FileVersion.h"
#include "platform/QuietWait.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class FolderHandle;

// A regular file opened for reading, closed on destruction or by the next
// Open: one reader may go through many files, and keeps what it sets up
// once (its inotify instance) from one to the next. Anything else (a
// folder, FIFO, socket or device) is refused without being opened, since
// opening some has effects and reading one could wait forever; so are
// pseudo files that are streams (trace_pipe, /proc/kmsg, whose reads take
// the kernel's messages away).
//
// Each call that reads holds a read lease on the file over its reads, where
// one can be had (the user's own files, or with CAP_LEASE, on a local file
// system): the kernel grants it only while no one has the file open for
// writing, a shared writable mapping included, and breaks it when one opens
// the file. A file open for writing at the start of a call, or opened so
// before its end, fails with Changed: a write under way may have stamped the
// file's times before the first look and be reported after the last. The
// lease is let go of as each call ends, so a writer's open waits for one
// call at most.
//
// Besides, the file is watched for writes (inotify) from the first read on, and at its end its
// size, times and identity are compared with those it was opened with: the bytes read are one
// version of the file, whatever the file system's time-stamp tick, or the read fails with Changed.
// A status change that leaves the bytes alone (the file deleted or renamed over, its mode or owner
// changed) is no change of the file while the watch stands; without one, it cannot be told from a
// write whose times were set back after it.
//
// A file read in one call whose status has stood still for kSettledAge, on a
// local file system that stamps its files from this machine's clock, needs
// no watch: any write from its open on stamps a later status time, which the
// comparison at its end sees. Setting up and taking down a watch costs more
// system calls than reading such a file (a folder of small files).
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    // Sleeps up to the given time; false when the wait should end at once.
    using Pause = std::function<bool(std::chrono::milliseconds)>;

    // What the caller has just seen of the path. The open confirms the
    // file's type from the file itself either way.
    enum class PathSeen { Unknown, RegularFile };

    // Where a folder's walk found the path: it is opened from that folder
    // without following any link below it (a folder or the file swapped for
    // one since the walk), and never outside it. Without it, the path is
    // followed as given: the user named it.
    struct SeenVersion {
        std::shared_ptr<const FolderHandle> walkedFrom;
    };

    // With `pause`, an open refused while another program's lease on the
    // file is being broken (Samba oplocks, NFS delegations) is tried again
    // for up to kLeaseWait, as the holder lets go within a moment. Without
    // it, that open fails at once. A read of a pseudo file that waits for
    // data asks it every kQuietStep whether to go on.
    bool Open(const std::string& path, const Pause& pause = {}, PathSeen seen = PathSeen::Unknown,
              const SeenVersion* seenVersion = nullptr);
    // Open, of `name` as it leads beneath `folder`: a name that leads outside
    // it (a link, ".." or an absolute name; see FolderHandle::OpenBeneath)
    // fails as Unreadable with EXDEV. The file held at the look is the one
    // opened, so a link put in the name's place meanwhile does not lead out.
    bool OpenBeneath(const FolderHandle& folder, const std::string& name, const Pause& pause = {});
    // The length when the file was opened: 0 where the size is unknown.
    std::uint64_t Length() const { return m_length; }
    // False for a file whose size says nothing of its content: a size of 0
    // (also a /proc file's), or any file of a pseudo file system (sysfs
    // gives 4096 whatever it holds). Such a file is read with Read, to its
    // end, as it comes.
    bool SizeKnown() const { return m_sizeKnown; }
    // Why the last Open or read failed.
    const FileReadFailure& Failure() const { return m_failure; }
    // The version of the file opened: what the read is held to, so once a
    // read has reached the end unchanged, the version its bytes are.
    const FileVersion& OpenedVersion() const { return m_opened; }
    // After an Open: whether the file opened holds the bytes of `expected`,
    // the version an earlier read gave (FileVersion::SameBytesAs). False,
    // failing as Changed, when it is another version, so that values of two
    // versions never stand together as one result.
    bool HoldsVersion(const FileVersion& expected);

    // Fills the buffer with the next `count` bytes; false on a read error,
    // when the file ends early (it shrank while being read), or when it was
    // written to since it was opened: the bytes read would then mix two
    // versions of the file. For a file whose size is known.
    //
    // What the page cache holds is copied from there. What it lacks is read
    // straight from the device into the buffer when the file system allows
    // (O_DIRECT) and the buffer and position are kDirectAlignment-aligned:
    // filling the cache costs the processor more than hashing its bytes on
    // some machines (a virtual machine whose host has taken back the free
    // memory pays for every new page), and a file read once for its digest
    // would only crowd out what is in use. The caller's buffer must then be
    // aligned (see AllocateBuffer); any other buffer still works.
    //
    // Without that path, reads front to back keep the kernel fetching the next
    // kAheadBytes (posix_fadvise WILLNEED, in steps of kAdviseStepBytes), so
    // the device has requests queued whether or not the reading thread has
    // the processor. Nothing past that window is asked for, so a slow file is
    // fetched at its own pace and a reader that stops leaves little in flight.
    bool ReadExactly(void* buffer, std::size_t count);
    // Reads up to `count` bytes, fewer only at the end of the file, with
    // plain reads (no direct reads, no read-ahead advice: a pseudo file's
    // content is made as it is read). `got` is the number read. False on an
    // error or a change, as ReadExactly.
    bool Read(void* buffer, std::size_t count, std::size_t& got);
    // Whether a write to the file has been seen since it was opened (Failure
    // then says Changed). The reads look at the end of the file; a reader of
    // a long file asks in between, to give up early.
    bool WrittenSinceOpen();
    void Close();

    struct BufferFree {
        void operator()(std::uint8_t* buffer) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], BufferFree>;
    // A buffer of `bytes` that direct reads can fill; null when memory is short.
    static Buffer AllocateBuffer(std::size_t bytes);

    // Whole seconds now on the clock that stamps file times (0 where it
    // cannot be read: then no file counts as settled).
    static std::time_t StampClockSeconds();

    // Whether the file lies on a pseudo file system (proc, sysfs and the
    // like), whose sizes say nothing of what a read gives.
    static bool OnPseudoFileSystem(const std::string& path);

    static constexpr std::size_t kDirectAlignment = 4096;
    // Smaller files are read through the cache: setting up direct reads
    // costs more system calls than such a file's read, and its pages are
    // too few to crowd out anything.
    static constexpr std::uint64_t kDirectMinBytes = 1u << 20;
    static constexpr std::uint64_t kAheadBytes = 32u << 20;
    static constexpr std::uint64_t kAdviseStepBytes = 8u << 20;
    // Longer than the coarsest time stamp of the file systems trusted
    // without a watch (1 s, ext4 with small inodes) plus a clock tick.
    static constexpr std::chrono::seconds kSettledAge{2};
    static constexpr std::chrono::milliseconds kLeaseWait{5000};
    static constexpr std::chrono::milliseconds kLeaseRetry{50};
    // A pseudo file that gives nothing for this long fails its read.
    static constexpr std::chrono::milliseconds kQuietLimit{5000};
    static constexpr std::chrono::milliseconds kQuietStep{50};

private:
    // One attempt; false with errno set when the file was refused (0 for
    // no regular file).
    bool OpenOnce(const std::string& path, const FolderHandle* walkedFrom);
    bool Fail(FileReadFailure::Kind kind, int error = 0);
    // Before the first read: watches the file unless the read of `count`
    // bytes is the whole of a settled file. False when it was written to
    // since its open.
    bool BeginReading(std::size_t count);
    enum class Lease { Held, WriterOpen, Unavailable };
    // A read lease for the call's reads.
    Lease TakeLease();
    // Waits a step for a pseudo file opened without blocking to have data;
    // false (a failure set) once it was quiet too long or the caller stops.
    bool WaitForData();
    // Whether the file is one whose writes all show in its status time.
    bool Settled() const;
    void Watch();
    // A write the watch has seen since the last look.
    bool WriteSeen();
    // Reads the watch queue until it is empty; true as soon as it meets a
    // write to `watch`, or an overflow (which may have lost one). With -1,
    // every event is passed over.
    bool ReadQueue(int watch);
    // Whether the file is still the version it was opened as.
    bool Unchanged();
    void AdviseAhead(std::uint64_t end);
    void OpenDirect();
    // Whether the page cache holds every page of the range.
    bool InCache(std::uint64_t offset, std::size_t count);
    // One read at m_offset of at most `count` bytes: bytes read, 0 at the end
    // of the file, -1 on an error.
    ssize_t ReadSome(unsigned char* out, std::size_t count);

    int m_fd = -1;
    int m_notify = -1;      // the inotify instance, kept from file to file; -1 until made
    int m_watch = -1;       // its watch on the open file; -1 where none could be set
    bool m_reading = false; // the first read was made (and the watch set, if it is)
    bool m_writeSeen = false;
    // The instance's queue was read to its end since the last watch was set.
    bool m_queueEmptied = true;
    int m_directFd = -1; // the same file, opened with O_DIRECT; -1 where refused or not yet tried
    bool m_directTried = false;
    void* m_map = nullptr;                 // the file mapped, for mincore only; with m_directFd
    std::vector<unsigned char> m_resident; // mincore's answer, kept to save allocations
    std::uint64_t m_length = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_advised = 0; // WILLNEED given up to here
    bool m_sizeKnown = true;
    // The file's status when opened.
    FileVersion m_opened;
    Pause m_pause;
    // No lease can be had on the open file.
    bool m_leaseUnavailable = false;
    // A pseudo file's reads that found nothing to read.
    QuietWait m_quiet{kQuietLimit, kQuietStep};
    // The device of the last file opened, whether its file system makes its
    // files as they are read, and whether it is a local one whose status
    // times come from this machine's clock.
    bool m_deviceKnown = false;
    dev_t m_device = 0;
    bool m_devicePseudo = false;
    bool m_deviceLocal = false;
    bool m_deviceProc = false;
    FileReadFailure m_failure;
    // During OpenBeneath: the folder the name is resolved beneath.
    const FolderHandle* m_beneath = nullptr;
};
