#pragma once
#include <cstddef>
#include <cstdint>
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
    // Fills the buffer with the next `count` bytes; false on a read error or
    // when the file ends early (it shrank while being read).
    bool ReadExactly(void* buffer, std::size_t count);
    void Close();

private:
    int m_fd = -1;
    std::uint64_t m_length = 0;
};
