#include "engines/FilePassRunner.h"

#include "engines/FileProgressSteps.h"
#include "engines/mod_Hash.h"
#include "platform/RetiredWork.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <system_error>

namespace {

static_assert(kDigestStepBytes % FilePassRunner::kPieceBytes == 0 &&
                  kCrcStepBytes % FilePassRunner::kPieceBytes == 0,
              "a progress step must end at a piece's end");

// A cancel is seen within one slice: about 6 ms of MD2, the slowest digest.
constexpr std::size_t kSliceBytes = std::size_t{64} * 1024;

std::atomic<bool> g_probed{false};
std::mutex g_probeMutex;
std::condition_variable g_probeReturned;
int g_probeCalls = 0; // calls under way
std::shared_ptr<const FilePassRunner::ReadProbe> g_probe;

} // namespace

FilePassRunner::FilePassRunner(std::function<void()> notify) : m_notify(std::move(notify)) {}

void FilePassRunner::SetNotify(std::function<void()> notify) {
    m_notify.Set(std::move(notify));
}

FilePassRunner::~FilePassRunner() {
    Cancel();
    for (Pass& pass : m_passes)
        if (pass.thread.joinable())
            pass.thread.join();
    // It has seen the stop already unless it is inside a read; it ends when
    // that returns and frees the ring, which it holds a share of.
    if (m_reader.joinable())
        m_reader.detach();
}

bool FilePassRunner::Start(const FilePassPlan& plan) {
    if (m_started)
        return false;
    m_started = true;
    m_ring->path = plan.path;
    m_ring->beneath = plan.beneath;
    m_ring->expected = plan.expected;
    {
        std::lock_guard lock(m_ring->mutex);
        for (std::size_t i = 0; i < m_passes.size(); ++i) {
            m_passes[i].algorithm = plan.algorithms[i];
            m_ring->reading[i] = plan.algorithms[i] != nullptr;
        }
    }
    try {
        // Counted while it runs: it may outlive this runner inside a stalled read.
        m_reader = std::thread([ring = m_ring, running = RetiredWork::Token()] { ReadFile(ring); });
        for (std::size_t i = 0; i < m_passes.size(); ++i)
            if (m_passes[i].algorithm)
                m_passes[i].thread = std::thread(&FilePassRunner::RunPass, this, i);
    } catch (const std::system_error&) {
        // The threads that did start see the stop and end with "None"; the
        // others are ended here.
        {
            std::lock_guard lock(m_ring->mutex);
            m_ring->failure = {FileReadFailure::Kind::Unreadable, ENOMEM};
        }
        Cancel();
        for (Pass& pass : m_passes)
            if (pass.algorithm && !pass.thread.joinable())
                End(pass, "None");
        return false;
    }
    return true;
}

std::string FilePassRunner::Result(std::size_t slot) const {
    const Pass& p = m_passes[slot];
    return p.ended.load(std::memory_order_acquire) ? p.result : std::string();
}

FileReadFailure FilePassRunner::Failure() const {
    std::lock_guard lock(m_ring->mutex);
    return m_ring->failure;
}

std::optional<FileVersion> FilePassRunner::Version() const {
    std::lock_guard lock(m_ring->mutex);
    return m_ring->version;
}

void FilePassRunner::Cancel(HashRow pass) {
    {
        std::lock_guard lock(m_ring->mutex);
        At(pass).cancelled = true;
    }
    m_ring->pieceRead.notify_all();
    m_ring->pieceFreed.notify_all();
}

void FilePassRunner::Cancel() {
    {
        std::lock_guard lock(m_ring->mutex);
        m_ring->stop = true;
    }
    m_ring->pieceRead.notify_all();
    m_ring->pieceFreed.notify_all();
}

// ---------------------------------------------------------------- reader --

void FilePassRunner::SetReadProbe(ReadProbe probe) {
    std::unique_lock lock(g_probeMutex);
    g_probed = static_cast<bool>(probe);
    g_probe = probe ? std::make_shared<const ReadProbe>(std::move(probe)) : nullptr;
    // What the probe it replaces uses may go once this returns.
    g_probeReturned.wait(lock, [] { return g_probeCalls == 0; });
}

void FilePassRunner::Probe(const std::string& path, std::uint64_t offset) {
    if (!g_probed.load(std::memory_order_relaxed))
        return;
    std::shared_ptr<const ReadProbe> probe;
    {
        std::lock_guard lock(g_probeMutex);
        if (!g_probe)
            return;
        probe = g_probe;
        ++g_probeCalls;
    }
    // Called unlocked: a probe that holds one read up holds up no other.
    (*probe)(path, offset);
    {
        std::lock_guard lock(g_probeMutex);
        --g_probeCalls;
    }
    g_probeReturned.notify_all();
}

bool FilePassRunner::Ring::Open(FileReadFailure& failed) {
    const FileReader::Pause pause = [this](std::chrono::milliseconds time) { return Pause(time); };
    if (!(beneath ? file.OpenBeneath(*beneath, path, pause) : file.Open(path, pause))) {
        failed = file.Failure();
        return false;
    }
    if (expected && !file.HoldsVersion(*expected)) {
        failed = file.Failure();
        return false;
    }
    // A file of unknown size is mostly small (a /proc file), but may not be.
    const std::uint64_t fileLength = file.Length();
    const auto slotBytes = static_cast<std::size_t>(
        file.SizeKnown() ? std::min<std::uint64_t>(kPieceBytes, fileLength) : kPieceBytes);
    if (slotBytes > 0)
        for (auto& slot : buffers) {
            slot = FileReader::AllocateBuffer(slotBytes);
            if (!slot) {
                failed = {FileReadFailure::Kind::Unreadable, ENOMEM};
                return false;
            }
        }
    length = fileLength;
    sizeKnown = file.SizeKnown();
    // What the read is held to; a pass that ends with a value read it.
    std::lock_guard lock(mutex);
    version = file.OpenedVersion();
    return true;
}

bool FilePassRunner::Ring::Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(mutex);
    return !pieceFreed.wait_for(lock, time, [this] { return stop || NobodyReads(); });
}

bool FilePassRunner::Ring::MayFill(std::uint64_t index) const {
    // Slot index % kSlots is free once every pass still reading is done
    // with the piece that used it before. A cancelled pass counts until it
    // has left: it may be hashing that piece until its next look at the flag.
    for (std::size_t i = 0; i < reading.size(); ++i)
        if (reading[i] && consumed[i] + kSlots <= index)
            return false;
    return true;
}

bool FilePassRunner::Ring::NobodyReads() const {
    return std::none_of(reading.begin(), reading.end(), [](bool r) { return r; });
}

void FilePassRunner::ReadFile(const std::shared_ptr<Ring>& ring) {
    ReadPieces(*ring);
    // Whoever still holds the ring, the file is let go of now.
    ring->file.Close();
}

void FilePassRunner::ReadPieces(Ring& r) {
    if (!r.OpenAndTell())
        return;
    for (std::uint64_t index = 0; !r.sizeKnown || index < r.pieces; ++index) {
        if (!r.WaitForSlot(index))
            return;
        Probe(r.path, index * kPieceBytes);
        std::size_t size = 0;
        const bool ok = r.ReadPiece(index, size);
        if (!r.CountIn(index, ok, size))
            return;
    }
}

bool FilePassRunner::Ring::OpenAndTell() {
    FileReadFailure failed;
    const bool isOpen = Open(failed);
    {
        std::lock_guard lock(mutex);
        opened = true;
        readFailed = !isOpen;
        failure = failed;
        endKnown = !isOpen || sizeKnown;
        pieces = isOpen && sizeKnown ? (length + kPieceBytes - 1) / kPieceBytes : 0;
    }
    pieceRead.notify_all();
    return isOpen;
}

bool FilePassRunner::Ring::WaitForSlot(std::uint64_t index) {
    std::unique_lock lock(mutex);
    pieceFreed.wait(lock, [&] { return stop || NobodyReads() || MayFill(index); });
    return !stop && !NobodyReads();
}

bool FilePassRunner::Ring::ReadPiece(std::uint64_t index, std::size_t& size) {
    // A free slot belongs to this thread until the piece is counted in.
    std::uint8_t* slot = buffers[index % kSlots].get();
    size = 0;
    if (file.WrittenSinceOpen())
        return false; // no use reading on: the bytes are no one version
    if (!sizeKnown)
        return file.Read(slot, kPieceBytes, size);
    size = static_cast<std::size_t>(
        std::min<std::uint64_t>(kPieceBytes, length - index * kPieceBytes));
    return file.ReadExactly(slot, size);
}

bool FilePassRunner::Ring::CountIn(std::uint64_t index, bool ok, std::size_t size) {
    // Without a size, a piece short of full is the last: the read has
    // reached the end and found the file as it was opened.
    const bool last = !sizeKnown && ok && size < kPieceBytes;
    {
        std::lock_guard lock(mutex);
        if (!ok) {
            readFailed = true; // the file changed or could not be read
            failure = file.Failure();
        } else {
            if (!sizeKnown)
                length += size;
            if (size > 0)
                filled = index + 1;
            if (last) {
                pieces = filled;
                endKnown = true;
            }
        }
    }
    pieceRead.notify_all();
    return ok && !last;
}

// ---------------------------------------------------------------- passes --

FilePassRunner::Wait FilePassRunner::WaitForPiece(Pass& pass, std::uint64_t index,
                                                  std::span<const std::uint8_t>& piece) {
    Ring& r = *m_ring;
    std::unique_lock lock(r.mutex);
    r.pieceRead.wait(lock, [&] {
        return r.stop || pass.cancelled ||
               (r.opened &&
                (index < r.filled || r.readFailed || (r.endKnown && index >= r.pieces)));
    });
    if (r.stop || pass.cancelled)
        return Wait::Failed;
    if (index < r.filled) {
        const std::uint64_t length = r.length;
        const auto size = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceBytes, length - index * kPieceBytes));
        piece = {r.buffers[index % kSlots].get(), size};
        return Wait::Piece;
    }
    return r.readFailed ? Wait::Failed : Wait::EndOfFile;
}

void FilePassRunner::Release(Pass& pass) {
    {
        std::lock_guard lock(m_ring->mutex);
        ++m_ring->consumed[IndexOf(pass)];
    }
    m_ring->pieceFreed.notify_all();
}

void FilePassRunner::Leave(Pass& pass) {
    {
        std::lock_guard lock(m_ring->mutex);
        m_ring->reading[IndexOf(pass)] = false;
    }
    m_ring->pieceFreed.notify_all();
}

void FilePassRunner::End(Pass& pass, std::string result) {
    pass.result = std::move(result);
    pass.ended.store(true, std::memory_order_release);
    m_notify();
}

bool FilePassRunner::Consume(Pass& pass, std::uint64_t stepBytes, std::size_t sliceBytes,
                             const std::function<bool(std::span<const std::uint8_t>)>& feed) {
    for (std::uint64_t index = 0;; ++index) {
        std::span<const std::uint8_t> piece;
        const Wait wait = WaitForPiece(pass, index, piece);
        if (wait == Wait::EndOfFile)
            return true;
        if (wait == Wait::Failed)
            return false;
        for (std::size_t at = 0; at < piece.size(); at += sliceBytes) {
            if (pass.cancelled.load(std::memory_order_relaxed))
                return false;
            if (!feed(piece.subspan(at, std::min(sliceBytes, piece.size() - at))))
                return true;
        }
        Release(pass);
        const std::uint64_t before = pass.done.fetch_add(piece.size());
        if ((before + piece.size()) / stepBytes != before / stepBytes)
            m_notify();
    }
}

// One pass's view of the shared read, as the digest service takes a file.
class FilePassRunner::PassBytes : public IFileBytes {
public:
    PassBytes(FilePassRunner& runner, Pass& pass, std::uint64_t stepBytes)
        : m_runner(runner), m_pass(pass), m_stepBytes(stepBytes) {}
    bool ForEachSlice(const std::function<bool(std::span<const std::uint8_t>)>& take,
                      std::size_t sliceBytes) override {
        return m_runner.Consume(m_pass, m_stepBytes, sliceBytes == 0 ? kSliceBytes : sliceBytes,
                                take);
    }

private:
    FilePassRunner& m_runner;
    Pass& m_pass;
    std::uint64_t m_stepBytes;
};

void FilePassRunner::RunPass(std::size_t slot) {
    Pass& pass = m_passes[slot];
    // Slots past the rows compute digests.
    const HashRow row = slot < kHashRowCount ? static_cast<HashRow>(slot) : HashRow::SHA;
    PassBytes bytes(*this, pass, StepBytes(row));
    std::string result = GetHash_File(bytes, *pass.algorithm);
    Leave(pass);
    End(pass, std::move(result));
}
