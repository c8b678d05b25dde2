#include "engines/FilePassRunner.h"

#include "engines/DigestAlgorithm.h"
#include "engines/FileProgressSteps.h"
#include "engines/HexText.h"
#include "engines/cls_CRC32.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <system_error>

namespace {

static_assert(kDigestStepBytes % FilePassRunner::kPieceBytes == 0 &&
                  kCrcStepBytes % FilePassRunner::kPieceBytes == 0,
              "a progress step must end at a piece's end");

// A cancel is seen within one slice: about 6 ms of MD2, the slowest digest.
constexpr std::size_t kSliceBytes = 64 * 1024;
constexpr std::size_t kMaxDigestSize = 64;

} // namespace

FilePassRunner::FilePassRunner(std::function<void()> notify) : m_notify(std::move(notify)) {}

FilePassRunner::~FilePassRunner() {
    Cancel();
    for (Pass& pass : m_passes)
        if (pass.thread.joinable())
            pass.thread.join();
    if (m_reader.joinable())
        m_reader.join();
}

bool FilePassRunner::Start(const FilePassPlan& plan) {
    if (m_started)
        return false;
    m_started = true;
    m_path = plan.path;
    const bool planned[] = {plan.md, plan.sha, plan.crc};
    const std::int32_t index[] = {plan.mdIndex, plan.shaIndex, 0};
    m_paced = plan.paced && plan.md + plan.sha + plan.crc == 1;
    {
        std::lock_guard lock(m_mutex);
        for (std::size_t i = 0; i < m_passes.size(); ++i) {
            m_passes[i].planned = planned[i];
            m_passes[i].index = index[i];
            m_passes[i].reading = planned[i];
        }
        At(FilePass::CRC).crcAlgorithm = plan.crcAlgorithm;
    }
    try {
        m_reader = std::thread(&FilePassRunner::ReadFile, this);
        for (std::size_t i = 0; i < m_passes.size(); ++i)
            if (m_passes[i].planned)
                m_passes[i].thread =
                    std::thread(&FilePassRunner::RunPass, this, static_cast<FilePass>(i));
    } catch (const std::system_error&) {
        // The threads that did start see the stop and end with "None"; the
        // others are ended here.
        Cancel();
        for (Pass& pass : m_passes)
            if (pass.planned && !pass.thread.joinable())
                End(pass, "None");
        return false;
    }
    return true;
}

std::string FilePassRunner::Result(FilePass pass) const {
    const Pass& p = At(pass);
    return p.ended.load(std::memory_order_acquire) ? p.result : std::string();
}

void FilePassRunner::Cancel(FilePass pass) {
    {
        std::lock_guard lock(m_mutex);
        At(pass).cancelled = true;
    }
    m_pieceRead.notify_all();
    m_pieceFreed.notify_all();
}

void FilePassRunner::Shown(FilePass pass, std::uint64_t steps) {
    {
        std::lock_guard lock(m_mutex);
        Pass& p = At(pass);
        p.shown = std::max(p.shown, steps);
    }
    m_pieceRead.notify_all();
}

void FilePassRunner::Cancel() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_pieceRead.notify_all();
    m_pieceFreed.notify_all();
}

// ---------------------------------------------------------------- reader --

bool FilePassRunner::OpenFile() {
    if (!m_file.Open(m_path))
        return false;
    const std::uint64_t length = m_file.Length();
    const auto slotBytes = static_cast<std::size_t>(std::min<std::uint64_t>(kPieceBytes, length));
    if (slotBytes > 0)
        for (auto& slot : m_slots) {
            slot.reset(new (std::nothrow) std::uint8_t[slotBytes]);
            if (!slot)
                return false;
        }
    m_length = length;
    return true;
}

bool FilePassRunner::MayFill(std::uint64_t index) const {
    // Slot index % kSlots is free once every pass still reading is done
    // with the piece that used it before. A cancelled pass counts until it
    // has left: it may be hashing that piece until its next look at the flag.
    for (const Pass& pass : m_passes)
        if (pass.reading && pass.consumed + kSlots <= index)
            return false;
    return true;
}

void FilePassRunner::ReadFile() {
    const bool opened = OpenFile();
    {
        std::lock_guard lock(m_mutex);
        m_opened = true;
        m_readFailed = !opened;
        const std::uint64_t length = m_length;
        m_pieces = opened ? (length + kPieceBytes - 1) / kPieceBytes : 0;
    }
    m_pieceRead.notify_all();
    if (!opened)
        return;

    const std::uint64_t length = m_length;
    for (std::uint64_t index = 0; index < m_pieces; ++index) {
        {
            std::unique_lock lock(m_mutex);
            auto nobodyReads = [this] {
                return std::none_of(m_passes.begin(), m_passes.end(),
                                    [](const Pass& pass) { return pass.reading; });
            };
            m_pieceFreed.wait(lock, [&] { return m_stop || nobodyReads() || MayFill(index); });
            if (m_stop || nobodyReads())
                return;
        }
        // A free slot belongs to this thread until the piece is counted in.
        const auto size = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceBytes, length - index * kPieceBytes));
        const bool ok = m_file.ReadExactly(m_slots[index % kSlots].get(), size);
        {
            std::lock_guard lock(m_mutex);
            if (ok)
                m_filled = index + 1;
            else
                m_readFailed = true; // the file shrank or could not be read
        }
        m_pieceRead.notify_all();
        if (!ok)
            return;
    }
    m_file.Close();
}

// ---------------------------------------------------------------- passes --

FilePassRunner::Wait FilePassRunner::WaitForPiece(Pass& pass, std::uint64_t index,
                                                  std::span<const std::uint8_t>& piece) {
    std::unique_lock lock(m_mutex);
    m_pieceRead.wait(lock, [&] {
        return m_stop || pass.cancelled ||
               (m_opened && (index < m_filled || m_readFailed || index >= m_pieces));
    });
    if (m_stop || pass.cancelled)
        return Wait::Failed;
    if (index < m_filled) {
        const std::uint64_t length = m_length;
        const auto size = static_cast<std::size_t>(
            std::min<std::uint64_t>(kPieceBytes, length - index * kPieceBytes));
        piece = {m_slots[index % kSlots].get(), size};
        return Wait::Piece;
    }
    return m_readFailed ? Wait::Failed : Wait::EndOfFile;
}

bool FilePassRunner::WaitUntilShown(Pass& pass, std::uint64_t step) {
    std::unique_lock lock(m_mutex);
    m_pieceRead.wait(lock, [&] { return m_stop || pass.cancelled || pass.shown >= step; });
    return !m_stop && !pass.cancelled;
}

void FilePassRunner::Release(Pass& pass) {
    {
        std::lock_guard lock(m_mutex);
        ++pass.consumed;
    }
    m_pieceFreed.notify_all();
}

void FilePassRunner::Leave(Pass& pass) {
    {
        std::lock_guard lock(m_mutex);
        pass.reading = false;
    }
    m_pieceFreed.notify_all();
}

void FilePassRunner::End(Pass& pass, std::string result) {
    pass.result = std::move(result);
    pass.ended.store(true, std::memory_order_release);
    m_notify();
}

FilePassRunner::Outcome
FilePassRunner::Consume(Pass& pass, std::uint64_t stepBytes,
                        const std::function<bool(std::span<const std::uint8_t>)>& feed) {
    for (std::uint64_t index = 0;; ++index) {
        std::span<const std::uint8_t> piece;
        const Wait wait = WaitForPiece(pass, index, piece);
        if (wait == Wait::EndOfFile)
            return Outcome::Done;
        if (wait == Wait::Failed)
            return Outcome::Failed;
        for (std::size_t at = 0; at < piece.size(); at += kSliceBytes) {
            if (pass.cancelled.load(std::memory_order_relaxed))
                return Outcome::Failed;
            if (!feed(piece.subspan(at, std::min(kSliceBytes, piece.size() - at))))
                return Outcome::Refused;
        }
        Release(pass);
        const std::uint64_t before = pass.done.fetch_add(piece.size());
        const std::uint64_t step = (before + piece.size()) / stepBytes;
        if (step != before / stepBytes) {
            m_notify();
            if (m_paced && !WaitUntilShown(pass, step))
                return Outcome::Failed;
        }
    }
}

std::string FilePassRunner::HashDigest(Pass& pass, bool bMD) {
    const DigestAlgorithm& algorithm = SelectDigest(bMD, pass.index);
    // A provider that refuses the algorithm gives the empty text; the file
    // is then not read at all.
    std::unique_ptr<DigestContext> context = algorithm.create();
    if (!context)
        return {};
    const Outcome outcome = Consume(pass, kDigestStepBytes, [&](std::span<const std::uint8_t> s) {
        context->Update(s.data(), s.size());
        return context->Good();
    });
    if (outcome == Outcome::Failed)
        return "None";
    unsigned char digest[kMaxDigestSize];
    context->Final(digest);
    if (!context->Good())
        return {};
    return HexUpper(digest, algorithm.digestSize);
}

std::string FilePassRunner::HashCRC(Pass& pass) {
    // An engine of the pass's own: the window's engine stays free for the
    // text page.
    cls_CRC32 crc;
    crc.SetAlgorithm(pass.crcAlgorithm);
    const Outcome outcome = Consume(pass, kCrcStepBytes, [&](std::span<const std::uint8_t> s) {
        crc.AddBytes(s);
        return true;
    });
    if (outcome != Outcome::Done)
        return "None";
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(crc.GetValue()));
    return text;
}

void FilePassRunner::RunPass(FilePass which) {
    Pass& pass = At(which);
    std::string result =
        which == FilePass::CRC ? HashCRC(pass) : HashDigest(pass, which == FilePass::MD);
    Leave(pass);
    End(pass, std::move(result));
}
