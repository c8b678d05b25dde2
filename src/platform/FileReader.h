#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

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
    // Reads front to back keep the kernel fetching the next kAheadBytes
    // (posix_fadvise WILLNEED, in steps of kAdviseStepBytes): a read then
    // finds its pages in the cache or on their way, so the device always has
    // requests queued whether or not the reading thread has the processor.
    // Nothing past that window is asked for, so a slow file is fetched at its
    // own pace and a reader that stops leaves little in flight.
    bool ReadExactly(void* buffer, std::size_t count);
    void Close();

    static constexpr std::uint64_t kAheadBytes = 32u << 20;
    static constexpr std::uint64_t kAdviseStepBytes = 8u << 20;

private:
    bool UnchangedSinceOpen() const;
    void AdviseAhead(std::uint64_t end);

    int m_fd = -1;
    std::uint64_t m_length = 0;
    std::uint64_t m_offset = 0;
    std::uint64_t m_advised = 0; // WILLNEED given up to here
    struct timespec m_modified {};
};
