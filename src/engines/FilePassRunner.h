#pragma once
#include "engines/DigestAlgorithm.h"
#include "engines/NotifyRelay.h"
#include "platform/FileReader.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

// The most passes one read feeds: the three rows, or every other algorithm
// a digest of one length may be of (five of 64 hex digits, less the one
// tried first).
constexpr std::size_t kMaxFilePasses = 5;

// What one run computes: a pass per planned slot over one file. The first
// slots are the rows (HashRow's values); the others take further algorithms.
struct FilePassPlan {
    std::string path;
    // Where set, `path` is a name opened as it leads beneath this folder
    // (FileReader::OpenBeneath): a checked list's entry never leaves it.
    std::shared_ptr<const FolderHandle> beneath;
    // Where set, the version of the file an earlier read gave, whose values
    // these passes' are to stand beside: a file opened as another version
    // fails the read as Changed (FileReader::HoldsVersion).
    std::optional<FileVersion> expected;
    // The algorithm each slot's pass computes (a row of the digest table);
    // null for a slot not computed.
    std::array<const DigestAlgorithm*, kMaxFilePasses> algorithms{};

    const DigestAlgorithm*& operator[](HashRow row) {
        return algorithms[static_cast<std::size_t>(row)];
    }
    const DigestAlgorithm* operator[](HashRow row) const {
        return algorithms[static_cast<std::size_t>(row)];
    }
    bool Any() const {
        for (const DigestAlgorithm* algorithm : algorithms)
            if (algorithm)
                return true;
        return false;
    }
};

// Runs the planned passes of one file concurrently, off the caller's thread.
// The file is read once, front to back, by a reader thread into a small ring
// of pieces; each pass hashes every piece on a thread of its own. A piece is
// read again into only when every pass still reading is done with it, so the
// fastest pass runs at most the ring's size ahead of the slowest and memory
// stays fixed whatever the file's size.
//
// Progress and results are published for another thread: it reads Done,
// Ended and Result whenever `notify` has told it that something changed.
// `notify` runs on a worker thread each time a pass crosses one of its
// progress points (FileProgressSteps.h) and when a pass ends; it must be
// cheap and safe to call from any thread.
//
// A cancelled pass stops within one slice of a piece; until it has let go
// of its piece, that piece is not read into. The destructor cancels what
// still runs and joins the passes. It does not wait for the reader: a read
// that blocks (a stalled network file) holds up nobody, and the reader,
// which owns what it uses, issues no further read and lets go of the file
// once that read returns.
class FilePassRunner {
public:
    explicit FilePassRunner(std::function<void()> notify);
    ~FilePassRunner();
    FilePassRunner(const FilePassRunner&) = delete;
    FilePassRunner& operator=(const FilePassRunner&) = delete;

    // Starts the reader and one thread per planned pass; once per runner.
    // False when a thread could not be started: every planned pass then ends
    // with "None".
    bool Start(const FilePassPlan& plan);

    // The file's length as opened; 0 until then. For a file whose size is
    // not known (FileReader::SizeKnown), the bytes read so far: once every
    // pass has ended without failure, the whole file's length.
    std::uint64_t Length() const { return m_ring->length.load(); }
    // False once the file is open and its size is not known; its progress
    // then has no total to be a share of.
    bool SizeKnown() const { return m_ring->sizeKnown.load(); }
    // Why the read failed; Kind::None while it has not (a cancel is no
    // failure of the read). Set before any pass ends because of it.
    FileReadFailure Failure() const;
    // The version of the file opened (FileReader::OpenedVersion); nothing
    // until it is open, or when it could not be. A pass that has ended
    // with a value read this version's bytes.
    std::optional<FileVersion> Version() const;
    // Bytes the pass has hashed so far.
    std::uint64_t Done(std::size_t slot) const { return m_passes[slot].done.load(); }
    std::uint64_t Done(HashRow pass) const { return At(pass).done.load(); }
    bool Ended(std::size_t slot) const {
        return m_passes[slot].ended.load(std::memory_order_acquire);
    }
    bool Ended(HashRow pass) const { return Ended(static_cast<std::size_t>(pass)); }
    // Once ended: the upper-case hex digest or CRC-32; "None" when the file
    // could not be opened or read (or the pass was cancelled); the empty
    // text when the digest provider refused the algorithm.
    std::string Result(std::size_t slot) const;
    std::string Result(HashRow pass) const { return Result(static_cast<std::size_t>(pass)); }

    void Cancel(HashRow pass);
    void Cancel();
    // Another owner takes the passes over: from now on it is the one told.
    void SetNotify(std::function<void()> notify);

    // Where tests reach into the read to change a file at a known point: the
    // probe runs on a reader thread before each piece is read, with the
    // file's path and the piece's offset. None in the program; one set at a
    // time, called by every reader at once (it may hold one read up without
    // holding up the others). Setting another returns once no reader is
    // inside the one it replaces.
    using ReadProbe = std::function<void(const std::string& path, std::uint64_t offset)>;
    static void SetReadProbe(ReadProbe probe);

    // The ring: kSlots pieces of kPieceBytes. A piece divides both progress
    // steps, so a step always ends at a piece's end.
    static constexpr std::size_t kPieceBytes = 1 << 20;
    static constexpr std::size_t kSlots = 8;

private:
    struct Pass {
        const DigestAlgorithm* algorithm = nullptr; // null: not planned
        std::atomic<std::uint64_t> done{0};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> ended{false};
        std::string result; // written before `ended` is set
        std::thread thread;
    };

    // The read, shared by the reader thread and the passes.
    struct Ring {
        std::string path;
        std::shared_ptr<const FolderHandle> beneath;
        std::optional<FileVersion> expected;
        FileReader file; // the reader thread's alone
        std::atomic<std::uint64_t> length{0};
        std::atomic<bool> sizeKnown{true};

        std::mutex mutex;
        std::condition_variable pieceRead;  // the passes wait on it
        std::condition_variable pieceFreed; // the reader waits on it
        bool opened = false;
        bool readFailed = false;
        FileReadFailure failure;
        std::optional<FileVersion> version; // once opened
        bool stop = false;
        // Whether `pieces` is the file's count: from the open where the size
        // is known, else once the read has reached the end.
        bool endKnown = false;
        std::uint64_t pieces = 0;
        std::uint64_t filled = 0; // pieces read so far
        // Per pass: the pieces it is done with, and whether it still takes
        // part in the read, which it does until it has left its last piece,
        // cancelled or not.
        std::array<std::uint64_t, kMaxFilePasses> consumed{};
        std::array<bool, kMaxFilePasses> reading{};
        std::array<FileReader::Buffer, kSlots> buffers;

        // Opens the file and takes the ring's memory; `failed` says why not.
        bool Open(FileReadFailure& failed);
        // The reader's steps: opens and tells the passes how it went; waits
        // until piece `index` may be read into its slot (false: stop); reads
        // it, its byte count into `size`; counts it in for the passes (false:
        // the read is over).
        bool OpenAndTell();
        bool WaitForSlot(std::uint64_t index);
        bool ReadPiece(std::uint64_t index, std::size_t& size);
        bool CountIn(std::uint64_t index, bool ok, std::size_t size);
        // The reader waits for a lease holder here; false once nobody
        // wants the file any more.
        bool Pause(std::chrono::milliseconds time);
        bool MayFill(std::uint64_t index) const; // with the mutex held
        bool NobodyReads() const;                // with the mutex held
    };
    enum class Wait { Piece, EndOfFile, Failed };

    Pass& At(HashRow pass) { return m_passes[static_cast<std::size_t>(pass)]; }
    const Pass& At(HashRow pass) const { return m_passes[static_cast<std::size_t>(pass)]; }
    class PassBytes;

    // The reader thread: fills the ring front to back, then closes the file.
    static void ReadFile(const std::shared_ptr<Ring>& ring);
    static void ReadPieces(Ring& ring);
    static void Probe(const std::string& path, std::uint64_t offset);
    void RunPass(std::size_t slot);
    std::size_t IndexOf(const Pass& pass) const {
        return static_cast<std::size_t>(&pass - m_passes.data());
    }
    // Runs every piece of the file through `feed`, a slice (of at most
    // `sliceBytes`) at a time, with a look at the cancel flag between slices, until the end or
    // until `feed` refuses further data (answers false). False when the file could not be read
    // whole or the pass was stopped.
    bool Consume(Pass& pass, std::uint64_t stepBytes, std::size_t sliceBytes,
                 const std::function<bool(std::span<const std::uint8_t>)>& feed);
    // Hands out piece `index` once it is read; Release gives it back.
    Wait WaitForPiece(Pass& pass, std::uint64_t index, std::span<const std::uint8_t>& piece);
    void Release(Pass& pass);
    void Leave(Pass& pass);
    void End(Pass& pass, std::string result);

    NotifyRelay m_notify;
    std::shared_ptr<Ring> m_ring = std::make_shared<Ring>();
    bool m_started = false;
    std::array<Pass, kMaxFilePasses> m_passes;
    std::thread m_reader;
};
