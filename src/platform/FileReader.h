#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

// A regular file opened for reading, closed on destruction. Anything else (a
// folder, FIFO, socket or device) is refused without blocking, since reading
// one could wait forever.
class FileReader {
public:
    FileReader() = default;
    ~FileReader();
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool Open(const std::string& path);
    // The length when the file was opened.
    std::uint64_t Length() const { return m_length; }
    // Fills the buffer with the next `count` bytes; false on a read error,
    // when the file ends early (it shrank while being read), or when the read
    // that reaches the end finds the file written to since it was opened: the
    // bytes read would then mix two versions of the file.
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
    void Close();

    struct BufferFree {
        void operator()(std::uint8_t* buffer) const;
    };
    using Buffer = std::unique_ptr<std::uint8_t[], BufferFree>;
    // A buffer of `bytes` that direct reads can fill; null when memory is short.
    static Buffer AllocateBuffer(std::size_t bytes);

    static constexpr std::size_t kDirectAlignment = 4096;
    static constexpr std::uint64_t kAheadBytes = 32u << 20;
    static constexpr std::uint64_t kAdviseStepBytes = 8u << 20;

private:
    bool UnchangedSinceOpen() const;
    void AdviseAhead(std::uint64_t end);
    void OpenDirect();
    // Whether the page cache holds every page of the range.
    bool InCache(std::uint64_t offset, std::size_t count);
    // One read at m_offset of at most `count` bytes: bytes read, 0 at the end
    // of the file, -1 on an error.
    ssize_t ReadSome(unsigned char* out, std::size_t count);

    int m_fd = -1;
    int m_directFd = -1; // the same file, opened with O_DIRECT; -1 where refused or not yet tried
    bool m_directTried = false;
    void* m_map = nullptr;                 // the file mapped, for mincore only; with m_directFd
    std::vector<unsigned char> m_resident; // mincore's answer, kept to save allocations
    std::uint64_t m_length = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_advised = 0; // WILLNEED given up to here
    struct timespec m_modified {};
};
