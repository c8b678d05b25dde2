#pragma once
#include "platform/FileReader.h"

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

// Reads an open file front to back on a helper thread, a few pieces ahead of
// the caller, so that copying from the page cache (or waiting for the disk)
// overlaps the hashing instead of adding to it. Memory stays at a fixed
// number of pieces whatever the file's size. The caller's thread is the only
// one that sees the pieces; the helper is stopped and joined on destruction.
class ReadAhead {
public:
    ReadAhead(FileReader& file, std::uint64_t length, std::size_t pieceBytes);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Allocates the pieces and starts reading; false when either fails.
    bool Start();
    // The next piece in file order, valid until the next call: pieceBytes
    // long except the last. An empty piece once the file is done. False when
    // the file could not be read (or ended early).
    bool Next(std::span<const std::uint8_t>& piece);

private:
    static constexpr std::size_t kSlots = 4;
    struct Slot {
        std::unique_ptr<std::uint8_t[]> data;
        std::size_t size = 0;
        bool full = false;
    };

    void Run();

    FileReader& m_file;
    const std::uint64_t m_length;
    const std::size_t m_pieceBytes;
    const std::uint64_t m_pieces;

    std::array<Slot, kSlots> m_slots;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_failed = false;
    std::uint64_t m_handedOut = 0; // pieces given to the caller so far
    bool m_holding = false;        // the caller still uses the last one
    std::thread m_thread;
};
