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
    bool ReadExactly(void* buffer, std::size_t count);
    void Close();

private:
    bool UnchangedSinceOpen() const;

    int m_fd = -1;
    std::uint64_t m_length = 0;
    std::uint64_t m_offset = 0;
    struct timespec m_modified {};
};
