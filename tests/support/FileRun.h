#pragma once
// A file through the run the window makes: the three passes of a file's
// whole run (FilePassReplay over FilePassRunner, one shared read), waited
// for on the test's thread. And the one way tests change a file while it is
// read: at a known offset of that read.
#include "engines/DigestAlgorithm.h"
#include "platform/FileReadFailure.h"
#include "support/RecordingEvents.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct FileRunResult {
    // By row, as the passes gave them: upper-case hex, or "None".
    std::array<std::string, kHashRowCount> values;
    FileReadFailure failure;
    std::optional<std::uint64_t> lengthRead;
    // The run's events (RecordingEvents).
    std::vector<std::string> events;

    const std::string& operator[](HashRow row) const {
        return values[static_cast<std::size_t>(row)];
    }
    // The events of one row's pass, from its beginning to its end.
    std::vector<std::string> PassOf(HashRow row) const;
};

// Hashes the file with the given MD and SHA algorithms and the CRC-32.
FileRunResult RunFile(const std::string& path, std::int32_t mdIndex = 0, std::int32_t shaIndex = 0);

// While it lives, the file run's read calls `change` once, on the reader's
// thread, just before it reads the piece at or past `offset` of `path`: the
// file changes at a known point of the read, whatever the passes are doing.
class ChangeDuringRead {
public:
    ChangeDuringRead(std::string path, std::uint64_t offset, std::function<void()> change);
    ~ChangeDuringRead();
    ChangeDuringRead(const ChangeDuringRead&) = delete;
    ChangeDuringRead& operator=(const ChangeDuringRead&) = delete;

    bool Happened() const { return m_happened; }

private:
    std::function<void()> m_change;
    std::atomic<bool> m_happened{false}; // set on the reader's thread
};

// The bytes of a file made by TempDir::WritePattern, as a string.
std::string PatternContent(std::uint64_t size);
