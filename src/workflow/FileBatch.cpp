#include "workflow/FileBatch.h"

#include "engines/FilePassRunner.h"
#include "engines/HexText.h"
#include "platform/FileReader.h"
#include "platform/ThreadPriority.h"
#include "workflow/ListedDigests.h"
#include "workflow/RunningDigest.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <utility>

namespace {

DigestKind KindOf(const DigestAlgorithm& algorithm) {
    return {algorithm.row, algorithm.index};
}

void Want(std::vector<RunningDigest>& running, const DigestAlgorithm& algorithm) {
    const DigestKind kind = KindOf(algorithm);
    for (const RunningDigest& r : running)
        if (r.kind == kind)
            return;
    running.push_back({kind, &algorithm, nullptr, false, {}});
}

void Want(std::vector<RunningDigest>& running, DigestKind kind) {
    Want(running, SelectDigest(kind.row, kind.index));
}

// Guards the digest probe; the flag keeps the program's way free of the lock.
std::mutex g_probeMutex;
std::atomic<bool> g_probed{false};
std::condition_variable g_probeReturned;
int g_probeCalls = 0;
std::shared_ptr<const FileBatch::DigestProbe> g_probe;

const std::string* ValueOf(const std::vector<RunningDigest>& running, DigestKind kind) {
    for (const RunningDigest& r : running)
        if (r.kind == kind)
            return &r.hex;
    return nullptr;
}

// Why a file gave no values: changed while read, listed but gone, no regular
// file (never opened), or unreadable for the reason the error gives.
void FailedRead(const BatchItem& item, const FileReadFailure& failure, BatchResult& result) {
    result.error = failure.error;
    if (failure.kind == FileReadFailure::Kind::Changed)
        result.verdict = BatchVerdict::Changed;
    else if (failure.error == ENOENT && item.expected)
        result.verdict = BatchVerdict::Missing;
    else if (failure.error == EXDEV && item.beneath)
        result.verdict = BatchVerdict::Outside; // led outside by the time it was opened
    else if (failure.error == 0)
        result.verdict = BatchVerdict::NotRegular;
    else
        result.verdict = BatchVerdict::Unreadable;
}

// A digest against the values read: a match when the value of any algorithm
// it may be of agrees, a mismatch only when every one of them was computed
// and none agrees (a digest that does not name its algorithm is never called
// wrong for a guess), else nothing.
// A match of a digest that may be of several algorithms says which one it was
// in `matched`.
BatchVerdict Judge(const std::vector<DigestKind>& candidates, const std::string& hex,
                   const std::vector<RunningDigest>& running,
                   std::optional<DigestKind>* matched = nullptr) {
    bool allKnown = !candidates.empty();
    for (const DigestKind kind : candidates) {
        const std::string* value = ValueOf(running, kind);
        if (!value || value->empty()) {
            allKnown = false;
        } else if (*value == hex) {
            if (matched && candidates.size() > 1)
                *matched = kind;
            return BatchVerdict::Match;
        }
    }
    return allKnown ? BatchVerdict::Mismatch : BatchVerdict::None;
}

// A list's signature as a verdict carries it: checked now, unless a worker
// checked it before.
std::optional<ListSignature> SignatureOf(const std::shared_ptr<ListSignatureCheck>& check) {
    if (!check)
        return std::nullopt;
    return check->Result();
}

// The verdict of the lists beside a file: the first bad signature, else the first mismatch, else
// the first match; the result names the list and the value that decided it.
BatchVerdict ListVerdict(const std::vector<ListedDigest>& listed,
                         const std::vector<RunningDigest>& running, BatchResult& result) {
    BatchVerdict verdict = BatchVerdict::None;
    const auto decidedBy = [&result](const ListedDigest& digest) {
        result.listName = digest.listName;
        result.listedHex = digest.hex;
        result.listedCandidates = digest.candidates;
        result.signature = SignatureOf(digest.signature);
    };
    for (const ListedDigest& digest : listed) {
        // A list whose signature is bad says nothing to be trusted: its
        // value is not looked at, and the row says why.
        if (digest.signature && digest.signature->Result().Discredits()) {
            decidedBy(digest);
            return BatchVerdict::BadSignature;
        }
        std::optional<DigestKind> matched;
        BatchVerdict judged = Judge(digest.candidates, digest.hex, running, &matched);
        // Lists that disagree are never a plain match, whichever value fits.
        if (digest.disputed) {
            for (const std::string& other : digest.otherValues)
                if (Judge(digest.candidates, other, running) == BatchVerdict::Match)
                    judged = BatchVerdict::Match;
            if (judged == BatchVerdict::Match)
                judged = BatchVerdict::Disputed;
        }
        if (judged == BatchVerdict::Mismatch || judged == BatchVerdict::Disputed) {
            decidedBy(digest);
            return judged;
        }
        if (judged == BatchVerdict::Match && verdict == BatchVerdict::None) {
            verdict = judged;
            decidedBy(digest);
            result.matchedKind = matched;
        }
    }
    return verdict;
}

// The verdict of a file read whole: against what its checked list expects,
// else against the lists beside it. A file listed only with digests of an
// algorithm the table lacks is not checked, and the row says which.
void Decide(const BatchItem& item, const std::vector<ListedDigest>& listed,
            const std::vector<RunningDigest>& running, BatchResult& result) {
    if (item.expected) {
        result.unsupported = item.expected->unsupported;
        result.signature = SignatureOf(item.listSignature);
        if (result.signature && result.signature->Discredits()) {
            result.verdict = BatchVerdict::BadSignature;
            return;
        }
        result.verdict =
            result.unsupported.empty()
                ? Judge(item.expected->candidates, item.expected->hex, running, &result.matchedKind)
                : BatchVerdict::Unsupported;
        return;
    }
    result.verdict = ListVerdict(listed, running, result);
    if (result.verdict != BatchVerdict::None)
        return;
    result.unsupported = UncheckableAlgorithm(listed);
    if (!result.unsupported.empty()) {
        result.verdict = BatchVerdict::Unsupported;
        result.listName = listed.front().listName;
    }
}

std::size_t IndexOf(const std::vector<RunningDigest>& running, DigestKind kind) {
    for (std::size_t i = 0; i < running.size(); ++i)
        if (running[i].kind == kind)
            return i;
    return 0;
}

// A row that is no file to read gets its verdict here, and true.
bool JudgedUnread(const BatchItem& item, BatchResult& result) {
    switch (item.kind) {
    case BatchItem::Kind::File:
        return false;
    case BatchItem::Kind::NotRegular:
        result.verdict = BatchVerdict::NotRegular;
        return true;
    case BatchItem::Kind::Unreadable:
        result.verdict = BatchVerdict::Unreadable;
        result.error = item.error;
        return true;
    case BatchItem::Kind::Outside:
        result.verdict = BatchVerdict::Outside;
        return true;
    }
    return false;
}

// Every digest wanted of a file, so that one read gives them all: the
// batch's own, what the checked list expects, what the lists beside it give.
std::vector<RunningDigest> WantedDigests(const FileBatch::Algorithms& algorithms,
                                         const BatchItem& item,
                                         const std::vector<ListedDigest>& listed) {
    std::vector<RunningDigest> running;
    for (const DigestAlgorithm* algorithm : algorithms)
        Want(running, *algorithm);
    if (item.expected)
        for (const DigestKind kind : item.expected->candidates)
            Want(running, kind);
    for (const ListedDigest& digest : listed)
        for (const DigestKind kind : digest.candidates)
            Want(running, kind);
    return running;
}

// Whether the file waits in the buffer for digests computed over several
// files at once: it fits the buffer whole, and one of its digests is such.
bool FitsManyAtOnce(const FileReader& file, const std::vector<RunningDigest>& running) {
    return file.SizeKnown() && file.Length() <= FileBatch::kBufferBytes &&
           std::any_of(running.begin(), running.end(),
                       [](const RunningDigest& r) { return r.algorithm->digestMany != nullptr; });
}

void Update(std::vector<RunningDigest>& running, const std::uint8_t* data, std::size_t count) {
    for (RunningDigest& r : running)
        if (r.context && r.context->Good())
            r.context->Update(data, count);
}

// The values of the digests read to the file's end; a refused one stays empty.
void FinishDigests(std::vector<RunningDigest>& running) {
    for (RunningDigest& r : running) {
        if (!r.context)
            continue;
        unsigned char digest[kMaxDigestSize];
        r.context->Final(digest);
        if (r.context->Good())
            r.hex = HexUpper(digest, r.algorithm->digestSize);
    }
}

} // namespace

struct FileBatch::WaitingRow {
    BatchResult result;
    const BatchItem* item = nullptr;
    std::vector<RunningDigest> running;
    std::vector<ListedDigest> listed;
    // Where the file's bytes lie in the worker's buffer.
    std::size_t offset = 0;
    std::size_t size = 0;
};

struct FileBatch::Worker {
    FileReader::Buffer buffer;
    // One reader for all of this worker's files, which keeps what it sets up
    // once (its watch instance) from file to file.
    FileReader file;
    std::vector<WaitingRow> waiting;
    std::size_t waitingBytes = 0;
};

FileBatch::FileBatch(std::vector<BatchItem> items, Algorithms algorithms,
                     std::function<void()> notify, unsigned workers, std::uint64_t largeFileBytes)
    : m_algorithms(std::move(algorithms)), m_notify(std::move(notify)), m_workerCount(workers),
      m_largeFileBytes(largeFileBytes) {
    std::erase(m_algorithms, nullptr);
    const std::size_t count = items.size();
    Add(std::move(items));
    if (m_workerCount == 0)
        m_workerCount = std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
    m_workerCount = static_cast<unsigned>(
        std::min<std::size_t>(m_workerCount, std::max<std::size_t>(count, 1)));
}

FileBatch::FileBatch(RowsToCome, Algorithms algorithms, std::function<void()> notify,
                     unsigned workers)
    : FileBatch(std::vector<BatchItem>{}, std::move(algorithms), std::move(notify), workers) {
    m_rowsComplete = false;
    m_workerCount =
        workers != 0 ? workers : std::clamp(std::thread::hardware_concurrency(), 1u, 32u);
}

void FileBatch::Add(std::vector<BatchItem> items) {
    std::uint64_t bytes = 0;
    for (const BatchItem& item : items)
        if (item.kind == BatchItem::Kind::File && item.size > 0)
            bytes += static_cast<std::uint64_t>(item.size);
    {
        const std::lock_guard lock(m_itemsMutex);
        std::move(items.begin(), items.end(), std::back_inserter(m_items));
    }
    m_bytesTotal.fetch_add(bytes);
    m_rowsAdded.notify_all();
}

void FileBatch::EndOfRows() {
    {
        const std::lock_guard lock(m_itemsMutex);
        m_rowsComplete = true;
    }
    m_rowsAdded.notify_all();
}

std::size_t FileBatch::RowCount() const {
    const std::lock_guard lock(m_itemsMutex);
    return m_items.size();
}

bool FileBatch::RowsComplete() const {
    const std::lock_guard lock(m_itemsMutex);
    return m_rowsComplete;
}

const BatchItem& FileBatch::Item(std::size_t row) const {
    const std::lock_guard lock(m_itemsMutex);
    return m_items[row];
}

const BatchItem* FileBatch::WaitForRow(std::size_t row,
                                       const std::function<void()>& beforeWaiting) {
    std::unique_lock lock(m_itemsMutex);
    const auto there = [&] { return row < m_items.size() || m_rowsComplete || m_stop.load(); };
    if (!there()) {
        lock.unlock();
        beforeWaiting();
        lock.lock();
        m_rowsAdded.wait(lock, there);
    }
    if (m_stop.load() || row >= m_items.size())
        return nullptr;
    return &m_items[row];
}

std::size_t FileBatch::RowsWaiting() const {
    const std::lock_guard lock(m_itemsMutex);
    if (!m_rowsComplete)
        return SIZE_MAX;
    return m_items.size() - std::min(m_next.load(), m_items.size());
}

FileBatch::~FileBatch() {
    Stop();
    for (std::thread& thread : m_threads)
        if (thread.joinable())
            thread.join();
}

void FileBatch::Start() {
    if (m_started)
        return;
    m_started = true;
    if (RowCount() == 0 && RowsComplete()) {
        m_ended.store(true, std::memory_order_release);
        if (m_notify)
            m_notify();
        return;
    }
    // Counted before each start, so the count reaches zero only when the
    // last worker that ever ran has ended.
    for (unsigned i = 0; i < m_workerCount; ++i) {
        m_running.fetch_add(1);
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            // The workers that did start take every row; with none, the
            // batch ends here.
            WorkerEnded();
            break;
        }
    }
}

void FileBatch::WorkerEnded() {
    if (m_running.fetch_sub(1) == 1) {
        m_ended.store(true, std::memory_order_release);
        if (m_notify)
            m_notify();
    }
}

void FileBatch::Stop() {
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    // A worker waiting for rows looks again under this lock: it sees the stop.
    { const std::lock_guard lock(m_itemsMutex); }
    m_rowsAdded.notify_all();
}

std::vector<BatchResult> FileBatch::TakeFinished(std::vector<BatchResult> spare) {
    spare.clear();
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_finished, std::move(spare));
}

std::shared_ptr<const FolderLists> FileBatch::ListsOf(const std::string& folder) {
    std::promise<std::shared_ptr<const FolderLists>> reading;
    SharedFolderLists lists;
    bool reads = false;
    {
        const std::lock_guard lock(m_listsMutex);
        const std::uint64_t use = ++m_listsUses;
        if (const auto known = m_folderLists.find(folder); known != m_folderLists.end()) {
            known->second.lastUse = use;
            lists = known->second.lists;
        } else {
            // Rows come folder by folder: a few folders' lists are all that is
            // needed at once, and memory stays bounded whatever the walk holds.
            // The folders used least lately go; those above, whose lists
            // every file below them looks at, stay.
            if (m_folderLists.size() >= 16)
                m_folderLists.erase(std::min_element(m_folderLists.begin(), m_folderLists.end(),
                                                     [](const auto& a, const auto& b) {
                                                         return a.second.lastUse < b.second.lastUse;
                                                     }));
            lists = reading.get_future().share();
            m_folderLists.emplace(folder, KnownLists{lists, use});
            reads = true;
        }
    }
    // The first worker to meet the folder reads its lists; the others, which
    // meet it at the same moment, wait for them instead of reading them too.
    if (reads) {
        // Indexed: every file of the folder looks itself up in the same lists.
        m_folderListsRead.fetch_add(1);
        FolderLists read = ReadFolderLists(folder);
        IndexFolderLists(read);
        reading.set_value(std::make_shared<const FolderLists>(std::move(read)));
    }
    return lists.get();
}

std::vector<ListedDigest> FileBatch::ListedFor(const BatchItem& item) {
    for (const ListFolder* folder = item.listsBeside.get(); folder; folder = folder->above.get()) {
        const std::string name = ListedNameBelow(folder->path, item.path);
        if (name.empty())
            continue;
        std::vector<ListedDigest> listed = ListedDigestsIn(*ListsOf(folder->path), name);
        if (listed.empty())
            continue;
        // A list above is named as the file's folder reaches it ("../SHA256SUMS"),
        // so that it is not taken for one of the same name beside the file.
        std::string upward;
        for (const char c : name)
            if (c == '/')
                upward += "../";
        if (!upward.empty())
            for (ListedDigest& digest : listed)
                digest.listName.insert(0, upward);
        return listed;
    }
    return {};
}

void FileBatch::SetDigestProbe(DigestProbe probe) {
    std::unique_lock lock(g_probeMutex);
    g_probed = static_cast<bool>(probe);
    g_probe = probe ? std::make_shared<const DigestProbe>(std::move(probe)) : nullptr;
    g_probeReturned.wait(lock, [] { return g_probeCalls == 0; });
}

void FileBatch::Probe(const std::string& path, const DigestAlgorithm& algorithm) {
    if (!g_probed.load(std::memory_order_relaxed))
        return;
    std::shared_ptr<const DigestProbe> probe;
    {
        const std::lock_guard lock(g_probeMutex);
        if (!g_probe)
            return;
        probe = g_probe;
        ++g_probeCalls;
    }
    (*probe)(path, algorithm);
    {
        const std::lock_guard lock(g_probeMutex);
        --g_probeCalls;
    }
    g_probeReturned.notify_all();
}

bool FileBatch::Pause(std::chrono::milliseconds time) {
    std::unique_lock lock(m_mutex);
    return !m_stopped.wait_for(lock, time, [this] { return m_stop.load(); });
}

void FileBatch::Work() {
    // Large files' passes, started from here, stand as low.
    LowerThisThreadPriority(kReadingPriorityDrop);
    Worker worker;
    worker.buffer = FileReader::AllocateBuffer(kBufferBytes);
    // Without its buffer a worker takes no row; the others take them all.
    while (worker.buffer) {
        const std::size_t row = m_next.fetch_add(1);
        // Files read whole wait for no row the walk has yet to find.
        const BatchItem* item = WaitForRow(row, [&] { FinishWaiting(worker); });
        if (!item)
            break;
        BatchResult result;
        result.row = row;
        const RowOutcome outcome = Run(*item, result, worker);
        worker.file.Close();
        if (outcome == RowOutcome::Stopped)
            break;
        if (outcome == RowOutcome::Done)
            Finished({std::move(result)});
    }
    // Rows read whole before a stop are done: they are told like any other.
    FinishWaiting(worker);
    WorkerEnded();
}

void FileBatch::Finished(std::vector<BatchResult> results) {
    if (results.empty())
        return;
    const std::size_t count = results.size();
    {
        const std::lock_guard lock(m_mutex);
        if (m_finished.capacity() == 0)
            m_finished = std::move(results);
        else
            std::move(results.begin(), results.end(), std::back_inserter(m_finished));
    }
    m_rowsDone.fetch_add(count);
    RowFinished();
}

void FileBatch::CheckFileSignature(const BatchItem& item, BatchResult& result) const {
    // Only a file read whole, and not once the batch is stopped: gpg may take
    // seconds, and the rows read before a stop are told at once.
    if (result.size < 0 || m_stop.load() || !item.signedBeside)
        return;
    // The verifier reads the file a second time, by its path, for itself:
    // the digests' read went through buffers the signature never sees.
    const std::shared_ptr<ListSignatureCheck> check = ListSignatureCheck::ForFile(item.path);
    if (!check)
        return;
    result.fileSignature = check->Result();
    // The file or its signature was changed: never a plain match, whatever
    // a list said of its digests.
    if (result.fileSignature->Discredits())
        result.verdict = BatchVerdict::BadSignature;
}

void FileBatch::RowFinished() {
    if (!m_notify)
        return;
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    std::int64_t last = m_lastNotify.load();
    const std::int64_t interval =
        std::chrono::duration_cast<std::chrono::nanoseconds>(kNotifyInterval).count();
    // One worker tells; another finishing at the same moment need not.
    if (now - last >= interval && m_lastNotify.compare_exchange_strong(last, now))
        m_notify();
}

FileBatch::RowOutcome FileBatch::Run(const BatchItem& item, BatchResult& result, Worker& worker) {
    if (JudgedUnread(item, result))
        return RowOutcome::Done;
    std::vector<ListedDigest> listed =
        item.expected ? std::vector<ListedDigest>{} : ListedFor(item);
    std::vector<RunningDigest> running = WantedDigests(m_algorithms, item, listed);
    if (TakesPasses(item, running.size())) {
        // The files waiting are told now, not after the large file's passes.
        FinishWaiting(worker);
        if (const std::optional<RowOutcome> outcome = RunByPasses(item, listed, running, result))
            return *outcome;
    }
    return ReadWhole(item, std::move(listed), std::move(running), result, worker);
}

bool FileBatch::TakesPasses(const BatchItem& item, std::size_t wanted) const {
    // Cores to spare and nothing wanted beyond the batch's own digests, as
    // many as one read's passes take.
    const std::size_t planned = m_algorithms.size();
    return item.size >= 0 && static_cast<std::uint64_t>(item.size) >= m_largeFileBytes &&
           wanted == planned && planned > 1 && planned <= kMaxFilePasses &&
           RowsWaiting() < m_workerCount;
}

std::optional<FileBatch::RowOutcome> FileBatch::RunByPasses(const BatchItem& item,
                                                            const std::vector<ListedDigest>& listed,
                                                            std::vector<RunningDigest>& running,
                                                            BatchResult& result) {
    const std::optional<bool> done = RunPasses(item, result);
    if (!done)
        return std::nullopt;
    if (!*done)
        return RowOutcome::Stopped;
    if (result.verdict == BatchVerdict::None) {
        // The passes gave the columns' values; the lists judge them as any read's.
        for (std::size_t column = 0; column < m_algorithms.size(); ++column)
            running[IndexOf(running, KindOf(*m_algorithms[column]))].hex = result.hex[column];
        Decide(item, listed, running, result);
        CheckFileSignature(item, result);
    }
    return RowOutcome::Done;
}

FileBatch::RowOutcome FileBatch::ReadWhole(const BatchItem& item, std::vector<ListedDigest> listed,
                                           std::vector<RunningDigest> running, BatchResult& result,
                                           Worker& worker) {
    FileReader& file = worker.file;
    if (!OpenFile(item, worker)) {
        if (m_stop.load())
            return RowOutcome::Stopped;
        FailedRead(item, file.Failure(), result);
        return RowOutcome::Done;
    }
    // A file that fits the buffer whole stays there after its read, so that
    // digests that go faster over several files at once wait for more; the
    // files waiting are done first where this one needs the buffer's room.
    const bool manyAtOnce = FitsManyAtOnce(file, running);
    if (!manyAtOnce || worker.waitingBytes + file.Length() > kBufferBytes)
        FinishWaiting(worker);
    std::uint8_t* const buffer = worker.buffer.get() + worker.waitingBytes;
    BeginDigests(item.path, running, manyAtOnce);

    std::uint64_t read = 0;
    const ReadEnd end = file.SizeKnown() ? ReadKnownLength(file, buffer, running, read)
                                         : ReadToEnd(file, buffer, running, read);
    if (end == ReadEnd::Stopped)
        return RowOutcome::Stopped;
    // The reads' own check at the file's end was the last word: what the
    // digests take from the buffer after it is what was read.
    if (end == ReadEnd::Failed) {
        FailedRead(item, file.Failure(), result);
        return RowOutcome::Done;
    }

    result.size = static_cast<std::int64_t>(read);
    FinishDigests(running);
    if (manyAtOnce) {
        worker.waiting.push_back({std::move(result), &item, std::move(running), std::move(listed),
                                  worker.waitingBytes, static_cast<std::size_t>(read)});
        worker.waitingBytes += static_cast<std::size_t>(read);
        return RowOutcome::Waiting;
    }
    Conclude(item, listed, running, result);
    return RowOutcome::Done;
}

bool FileBatch::OpenFile(const BatchItem& item, Worker& worker) {
    // A lease being broken may hold the open for seconds: the files waiting
    // are told first.
    const auto pause = [this, &worker](std::chrono::milliseconds time) {
        FinishWaiting(worker);
        return Pause(time);
    };
    if (item.beneath)
        return worker.file.OpenBeneath(*item.beneath, item.name, pause);
    // A size means a status that said "regular file" when the row was made.
    const FileReader::PathSeen seen =
        item.size >= 0 ? FileReader::PathSeen::RegularFile : FileReader::PathSeen::Unknown;
    return worker.file.Open(item.path, pause, seen,
                            item.seenVersion ? &*item.seenVersion : nullptr);
}

void FileBatch::BeginDigests(const std::string& path, std::vector<RunningDigest>& running,
                             bool manyAtOnce) {
    // Contexts are made only now: a file not read, read by passes of its own
    // or waiting needs none.
    for (RunningDigest& r : running) {
        Probe(path, *r.algorithm);
        if (manyAtOnce && r.algorithm->digestMany)
            r.deferred = true;
        else
            r.context = r.algorithm->create();
    }
}

FileBatch::ReadEnd FileBatch::ReadKnownLength(FileReader& file, std::uint8_t* buffer,
                                              std::vector<RunningDigest>& running,
                                              std::uint64_t& read) {
    const std::uint64_t length = file.Length();
    while (read < length) {
        if (m_stop.load())
            return ReadEnd::Stopped;
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBufferBytes, length - read));
        if (!file.ReadExactly(buffer, count))
            return ReadEnd::Failed;
        Update(running, buffer, count);
        read += count;
        m_bytesDone.fetch_add(count);
    }
    return ReadEnd::Whole;
}

FileBatch::ReadEnd FileBatch::ReadToEnd(FileReader& file, std::uint8_t* buffer,
                                        std::vector<RunningDigest>& running, std::uint64_t& read) {
    for (;;) {
        if (m_stop.load())
            return ReadEnd::Stopped;
        std::size_t got = 0;
        if (!file.Read(buffer, kBufferBytes, got))
            return ReadEnd::Failed;
        if (got == 0)
            return ReadEnd::Whole;
        Update(running, buffer, got);
        read += got;
        m_bytesDone.fetch_add(got);
    }
}

void FileBatch::Conclude(const BatchItem& item, const std::vector<ListedDigest>& listed,
                         const std::vector<RunningDigest>& running, BatchResult& result) const {
    result.hex.clear();
    result.hex.reserve(m_algorithms.size());
    for (const DigestAlgorithm* algorithm : m_algorithms)
        result.hex.push_back(*ValueOf(running, KindOf(*algorithm)));
    Decide(item, listed, running, result);
    CheckFileSignature(item, result);
}

void FileBatch::FinishWaiting(Worker& worker) {
    if (worker.waiting.empty())
        return;
    // Each algorithm's deferred digests of every waiting file in one call.
    for (;;) {
        const DigestAlgorithm* algorithm = nullptr;
        std::vector<WholeMessage> messages;
        std::vector<std::array<unsigned char, kMaxDigestSize>> digests(worker.waiting.size());
        std::vector<RunningDigest*> owners;
        for (WaitingRow& waiting : worker.waiting)
            for (RunningDigest& r : waiting.running)
                if (r.deferred && (!algorithm || r.algorithm == algorithm)) {
                    algorithm = r.algorithm;
                    r.deferred = false;
                    messages.push_back({worker.buffer.get() + waiting.offset, waiting.size,
                                        digests[owners.size()].data()});
                    owners.push_back(&r);
                }
        if (!algorithm)
            break;
        // A provider that refuses leaves the values empty, as a refused
        // context does.
        if (algorithm->digestMany(messages))
            for (std::size_t i = 0; i < owners.size(); ++i)
                owners[i]->hex = HexUpper(digests[i].data(), algorithm->digestSize);
    }
    std::vector<BatchResult> results;
    results.reserve(worker.waiting.size());
    for (WaitingRow& waiting : worker.waiting) {
        Conclude(*waiting.item, waiting.listed, waiting.running, waiting.result);
        results.push_back(std::move(waiting.result));
    }
    worker.waiting.clear();
    worker.waitingBytes = 0;
    Finished(std::move(results));
}

std::optional<bool> FileBatch::RunPasses(const BatchItem& item, BatchResult& result) {
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    FilePassRunner runner([&] {
        {
            const std::lock_guard lock(mutex);
            wake = true;
        }
        woken.notify_all();
    });
    FilePassPlan plan;
    // A checked list's row is opened as its name leads beneath the list's folder.
    plan.path = item.beneath ? item.name : item.path;
    plan.beneath = item.beneath;
    // One slot per column, in their order (Run takes no more than there are slots).
    const std::size_t slots = m_algorithms.size();
    for (std::size_t slot = 0; slot < slots; ++slot) {
        plan.algorithms[slot] = m_algorithms[slot];
        Probe(item.path, *m_algorithms[slot]);
    }
    if (!runner.Start(plan))
        return std::nullopt;
    const auto ended = [&] {
        for (std::size_t slot = 0; slot < slots; ++slot)
            if (!runner.Ended(slot))
                return false;
        return true;
    };
    // Progress is the slowest pass's; the stop is looked at between wakes.
    std::uint64_t credited = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex);
            woken.wait_for(lock, std::chrono::milliseconds(50), [&] { return wake; });
            wake = false;
        }
        std::uint64_t slowest = UINT64_MAX;
        for (std::size_t slot = 0; slot < slots; ++slot)
            slowest = std::min(slowest, runner.Done(slot));
        if (slowest != UINT64_MAX && slowest > credited) {
            m_bytesDone.fetch_add(slowest - credited);
            credited = slowest;
        }
        if (ended())
            break;
        if (m_stop.load()) {
            runner.Cancel();
            return false;
        }
    }
    const FileReadFailure failure = runner.Failure();
    if (failure.kind != FileReadFailure::Kind::None) {
        FailedRead(item, failure, result);
        return true;
    }
    result.hex.clear();
    for (std::size_t slot = 0; slot < slots; ++slot)
        result.hex.push_back(runner.Result(slot));
    result.size = static_cast<std::int64_t>(runner.Length());
    return true;
}
