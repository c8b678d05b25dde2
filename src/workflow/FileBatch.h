#pragma once
#include "engines/DigestAlgorithm.h"
#include "workflow/BatchItem.h"
#include "workflow/ListSignature.h"
#include "workflow/ListedDigests.h"
#include "workflow/RunningDigest.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FileReader;

// What became of one row.
enum class BatchVerdict {
    None,         // read; nothing to check it against
    Match,        // every named value it was checked against agrees
    Mismatch,     // a value of a named algorithm differs
    Missing,      // a checked list names it, and nothing stands there
    Unreadable,   // could not be opened or read (`error` says why, 0 for no reason)
    NotRegular,   // a FIFO, socket, device or folder: never opened
    Changed,      // written to while it was read
    Outside,      // a checked list names it outside its folder tree: not read
    Unsupported,  // the lists give it only digests of an algorithm the table
                  // lacks (`unsupported` names it): not checked
    Disputed,     // the lists give it different values of one algorithm, and
                  // it matches one of them
    BadSignature, // the list that names it has a bad signature (it or its list
                  // was changed): none of its values counts; or the file's own
                  // signature (FILE.sig, FILE.asc) is bad, whatever a list says
    New,          // an audited folder holds it and its list does not name it
    Moved,        // new under this name, with the digest of a listed file gone
                  // (`movedName` is the name the list gives)
    MovedAway,    // listed and gone, found under another name (`movedName`)
};

// A row finished, as the workers report it.
struct BatchResult {
    std::size_t row = 0;
    // Bytes read (the file's size); -1 when it was not read to its end.
    std::int64_t size = -1;
    // By the batch's algorithms (its columns), in their order: the upper-case
    // hex, the empty text when the provider refused it; none at all for a
    // file not read. A few values, each a short string: a hundred thousand
    // rows stay small.
    std::vector<std::string> hex;
    BatchVerdict verdict = BatchVerdict::None;
    int error = 0;
    // The list a verdict was reached against: the checked list, or the first
    // list that gave a value, of the nearest folder whose lists name the file
    // ("SHA256SUMS" beside it, "../SHA256SUMS" one folder up).
    std::string listName;
    // For Unsupported: the algorithm the list names ("BLAKE3").
    std::string unsupported;
    // What the list beside the file gave that decided a Match or Mismatch
    // (a checked list's value is the row's BatchItem::expected): its value
    // and the algorithms it may be of.
    std::string listedHex;
    std::vector<DigestKind> listedCandidates;
    // For a Match against a value that named no algorithm: the one whose
    // value it was (a 64-digit value that is a SHA3-256).
    std::optional<DigestKind> matchedKind;
    // How the signature of the list that decided the verdict stood; none for
    // a list without one. Set for BadSignature always.
    std::optional<ListSignature> signature;
    // How the file's own detached signature stood (FILE.sig, FILE.asc beside
    // it); none when it has none or was not read whole.
    std::optional<ListSignature> fileSignature;
    // For Moved: the name the list gave it; for MovedAway: its name now.
    std::string movedName;
};

// Hashes the rows of a file list on a pool of worker threads, one file at a
// time per worker, each file read once with every wanted digest computed
// from that one read (FileReader: pseudo files to their end, a write during
// the read seen, FIFOs and devices never opened). A large file taken while
// fewer rows wait than there are workers runs its digests on threads of
// their own over one read (FilePassRunner), so the last large files keep
// the idle cores busy too. A row's file is checked
// against what its checked list expects, or else against the checksum lists
// of the nearest folder, from its own up to the file list's folder, whose
// lists name it (a list above names it by its path below the list, as
// `sha256sum -c` run there would); a value the batch does not show is
// computed in the same read. Each folder's lists are read once for all the
// files they serve.
//
// Finished rows wait in a queue that the owner empties with TakeFinished,
// so what is kept beyond the rows themselves stays small however many
// files there are. `notify` runs on a worker thread when a row finishes,
// at most once every kNotifyInterval (a folder of small files finishes
// thousands of rows a second; an owner that shows them needs no more), and
// always when the last worker ends; it must be cheap and safe from any
// thread. An owner that shows rows as they come also looks on its own
// clock, for the rows finished within an interval of the last word.
//
// The batch's algorithms are its columns: any rows of the algorithm table, in
// the order given (null entries are passed over). Nothing else is computed
// but what a row's lists need for its verdict.
class FileBatch {
public:
    using Algorithms = std::vector<const DigestAlgorithm*>;
    FileBatch(std::vector<BatchItem> items, Algorithms algorithms, std::function<void()> notify,
              unsigned workers = 0, std::uint64_t largeFileBytes = kLargeFileBytes);
    // A batch whose rows come while it runs (a folder walk under way), with
    // Add, until EndOfRows: each row is taken as soon as a worker is free.
    struct RowsToCome {};
    FileBatch(RowsToCome, Algorithms algorithms, std::function<void()> notify,
              unsigned workers = 0);
    ~FileBatch();
    FileBatch(const FileBatch&) = delete;
    FileBatch& operator=(const FileBatch&) = delete;

    // Starts the workers (about one per core, never more than there are
    // rows); once. A batch without rows, or whose threads cannot be
    // started, ends at once.
    void Start();
    // Workers take no new row and give up the file they read within one
    // buffer; rows finished before stay in the queue. Returns at once.
    void Stop();

    // Rows after those given so far; from any thread.
    void Add(std::vector<BatchItem> items);
    // No rows come after these: the workers end once they are done.
    void EndOfRows();

    // The rows finished since the last call. An owner that passes the vector
    // it took last time back in keeps its room: the queue then grows into
    // memory already in use instead of new pages each time.
    std::vector<BatchResult> TakeFinished(std::vector<BatchResult> spare = {});
    // The rows given so far, and whether they are all there will be.
    std::size_t RowCount() const;
    bool RowsComplete() const;
    // A row given; it stays where it is while rows are added.
    const BatchItem& Item(std::size_t row) const;
    std::size_t RowsDone() const { return m_rowsDone.load(); }
    std::uint64_t BytesDone() const { return m_bytesDone.load(); }
    // The sizes the rows' files had when the list was made.
    std::uint64_t BytesTotal() const { return m_bytesTotal.load(); }
    // How many times a folder's lists were read: once per folder with lists
    // while its files come, however many files below it they serve.
    std::size_t FolderListsRead() const { return m_folderListsRead.load(); }
    // Every worker has ended: all rows done, or stopped.
    bool Ended() const { return m_ended.load(std::memory_order_acquire); }
    bool Stopped() const { return m_stop.load(); }
    const Algorithms& Columns() const { return m_algorithms; }

    // Where tests see what is computed: the probe runs on a worker thread
    // each time the batch begins a digest of a file (whichever way it is
    // computed), with the file's path and the algorithm. None in the
    // program; setting another returns once no worker is inside the one it
    // replaces.
    using DigestProbe = std::function<void(const std::string& path, const DigestAlgorithm&)>;
    static void SetDigestProbe(DigestProbe probe);

    static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
    static constexpr std::chrono::milliseconds kNotifyInterval{20};
    static constexpr std::uint64_t kLargeFileBytes = std::uint64_t{64} << 20;
    // Nice levels the reading threads (and the walk that feeds them) stand
    // below the thread that started them: on a machine whose cores they all
    // keep busy, the windows' thread still gets a core whenever it has work,
    // and the reading takes every moment it leaves.
    static constexpr int kReadingPriorityDrop = 5;

private:
    // What one worker keeps from row to row.
    struct Worker;
    // A file read whole that waits in the worker's buffer for digests
    // computed over several files at once.
    struct WaitingRow;
    enum class RowOutcome { Done, Waiting, Stopped };

    void Work();
    // The row a worker drew, once it is there; null when there is none (all
    // done, or stopped). `beforeWaiting` runs first when the row is still to come.
    const BatchItem* WaitForRow(std::size_t row, const std::function<void()>& beforeWaiting);
    // Rows given and not yet drawn; many while more may come.
    std::size_t RowsWaiting() const;
    // The last worker to end marks the batch ended.
    void WorkerEnded();
    // A row finished: the owner is told unless it was told lately.
    void RowFinished();
    // Rows done: into the queue, and the owner told.
    void Finished(std::vector<BatchResult> results);
    // The last step of a row read whole whose file has a signature beside it:
    // the signature checked over the file, on this worker.
    void CheckFileSignature(const BatchItem& item, BatchResult& result) const;
    // Stopped when the batch was stopped before the row was done; Waiting
    // when the row waits in the worker's buffer.
    RowOutcome Run(const BatchItem& item, BatchResult& result, Worker& worker);
    // A file large enough, and cores idle enough, for a pass per digest.
    bool TakesPasses(const BatchItem& item, std::size_t wanted) const;
    // The row by RunPasses, its verdict from the values; no value when the
    // passes could not be started.
    std::optional<RowOutcome> RunByPasses(const BatchItem& item,
                                          const std::vector<ListedDigest>& listed,
                                          std::vector<RunningDigest>& running, BatchResult& result);
    // The row by one read through the worker's buffer, every digest at once.
    RowOutcome ReadWhole(const BatchItem& item, std::vector<ListedDigest> listed,
                         std::vector<RunningDigest> running, BatchResult& result, Worker& worker);
    bool OpenFile(const BatchItem& item, Worker& worker);
    static void BeginDigests(const std::string& path, std::vector<RunningDigest>& running,
                             bool manyAtOnce);
    // How a read of the open file ended; `read` counts the bytes given to
    // the digests. A file whose size is known is read to that size, any
    // other until a read gives nothing.
    enum class ReadEnd { Whole, Failed, Stopped };
    ReadEnd ReadKnownLength(FileReader& file, std::uint8_t* buffer,
                            std::vector<RunningDigest>& running, std::uint64_t& read);
    ReadEnd ReadToEnd(FileReader& file, std::uint8_t* buffer, std::vector<RunningDigest>& running,
                      std::uint64_t& read);
    // The values of the batch's columns and the verdict, once every digest is known.
    void Conclude(const BatchItem& item, const std::vector<ListedDigest>& listed,
                  const std::vector<RunningDigest>& running, BatchResult& result) const;
    // The waiting rows' last digests, and the rows done.
    void FinishWaiting(Worker& worker);
    // The batch's digests of one file, each pass on a thread of its own.
    // False when stopped; no value when the passes could not be started.
    std::optional<bool> RunPasses(const BatchItem& item, BatchResult& result);
    bool Pause(std::chrono::milliseconds time);
    static void Probe(const std::string& path, const DigestAlgorithm& algorithm);

    // Rows are added at the end only: a row's place never moves.
    std::deque<BatchItem> m_items;
    mutable std::mutex m_itemsMutex; // guards m_items and m_rowsComplete
    std::condition_variable m_rowsAdded;
    bool m_rowsComplete = true;
    Algorithms m_algorithms;
    std::function<void()> m_notify;
    unsigned m_workerCount;
    std::uint64_t m_largeFileBytes;
    std::atomic<std::uint64_t> m_bytesTotal{0};

    std::atomic<std::size_t> m_next{0};
    std::atomic<std::size_t> m_rowsDone{0};
    std::atomic<std::uint64_t> m_bytesDone{0};
    std::atomic<unsigned> m_running{0};
    std::atomic<bool> m_ended{false};
    // When the owner was last told of a finished row (steady clock, ns).
    std::atomic<std::int64_t> m_lastNotify{0};
    std::atomic<bool> m_stop{false};
    bool m_started = false;

    std::mutex m_mutex; // guards m_finished; the pause waits on it
    // The lists of the folders met lately, each read once for all its files.
    std::shared_ptr<const FolderLists> ListsOf(const std::string& folder);
    // What the lists of the nearest folder, from the file's own up, that
    // name the file expect of it.
    std::vector<ListedDigest> ListedFor(const BatchItem& item);
    using SharedFolderLists = std::shared_future<std::shared_ptr<const FolderLists>>;
    struct KnownLists {
        SharedFolderLists lists;
        std::uint64_t lastUse = 0;
    };
    std::mutex m_listsMutex;
    // Each folder's lists, or their reading under way.
    std::map<std::string, KnownLists> m_folderLists;
    std::uint64_t m_listsUses = 0;
    std::atomic<std::size_t> m_folderListsRead{0};
    std::condition_variable m_stopped;
    std::vector<BatchResult> m_finished;
    std::vector<std::thread> m_threads;
};
