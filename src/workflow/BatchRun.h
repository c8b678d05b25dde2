#pragma once
#include "engines/DigestAlgorithm.h"
#include "engines/NotifyRelay.h"
#include "settings/AppState.h"
#include "workflow/BatchItem.h"
#include "workflow/BatchSource.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class FileBatch;

using BatchAlgorithms = std::vector<const DigestAlgorithm*>;

// The value columns the user chose for file lists (AppState::listAlgorithms),
// in table order; none when no choice was made or it names nothing of the table.
BatchAlgorithms ChosenListAlgorithms(const AppState& state);
// The value columns of a file list, in table order. Of files and folders:
// the user's choice, else the main window's three (its MD and SHA algorithms
// and the CRC-32). Of a checked list, only the work it asks for: its
// algorithm, with the user's choice beside it where there is one.
BatchAlgorithms ListAlgorithms(const AppState& state, std::optional<DigestKind> listKind);
// The table's names of these algorithms, as AppState::listAlgorithms keeps them.
std::vector<std::string> AlgorithmNames(const BatchAlgorithms& algorithms);

// The reading behind a file list: a batch of rows, and, for files and
// folders named, the walk that finds the rows on a thread of its own and
// hands them to the batch as it goes (a folder may hold a hundred thousand
// files, or lie on a slow share). Nothing here needs a window: a run may
// start before the window that shows it exists, and the window takes it
// over with SetNotify.
//
// Nothing here waits for a read either, except the destructor: Stop returns
// at once even while the walk or a worker is inside a read that does not
// return (a stalled network mount). An owner that lets a run go hands it to
// RetiredWork, which destroys it off the owner's thread.
class BatchRun {
public:
    // Files and folders, as CollectBatchFiles takes them.
    BatchRun(std::vector<std::string> paths, std::string currentFolder,
             const BatchAlgorithms& algorithms);
    // The files and folders named, from the current folder, with the
    // settings' algorithms.
    static std::unique_ptr<BatchRun> OfFiles(const std::vector<std::string>& paths,
                                             const AppState& state);
    // Rows known beforehand.
    BatchRun(std::vector<BatchItem> items, const BatchAlgorithms& algorithms);
    // A checked list's rows, read, parsed and looked at by the walk
    // (WalkChecksumList), with the list's algorithm in its row.
    BatchRun(CheckedList list, const BatchAlgorithms& algorithms);
    static std::unique_ptr<BatchRun> OfCheckedList(CheckedList list, const AppState& state);
    // The walk and the workers end before anything they use goes.
    ~BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;

    // Starts the walk and the workers; a second call does nothing.
    void Start();
    // Before Start: of the rows the walk finds, only those `keep` takes
    // become rows (a checked list's folder walked for the files it lacks).
    void KeepRows(std::function<bool(const BatchItem&)> keep) { m_keep = std::move(keep); }
    // Who is told of finished rows, found rows and the common folder, from
    // any thread, at most every FileBatch::kNotifyInterval; it replaces the
    // one before (none at first). What happened before it was set is not
    // told again: the new owner looks once itself.
    void SetNotify(std::function<void()> notify);
    // The walk ends (no row comes after this returns, whatever it is
    // inside) and the workers take no new row. Returns at once.
    void Stop();

    FileBatch& Batch() { return *m_batch; }
    const FileBatch& Batch() const { return *m_batch; }
    const BatchAlgorithms& Algorithms() const { return m_algorithms; }
    // The files and folders named; empty for rows given beforehand.
    const std::vector<std::string>& Paths() const { return m_paths; }
    // The folder the paths are taken from.
    const std::string& StartFolder() const { return m_currentFolder; }
    // The checked list the rows come from; none for files and folders.
    const std::optional<CheckedList>& CheckedFrom() const { return m_list; }
    // Of a checked list, once its rows are all there: its lines that gave no
    // row, because they are no checksum line we read, or lie outside its
    // signed text.
    std::size_t UnusableListLines() const { return m_unusableLines.load(); }
    std::size_t UnsignedListLines() const { return m_unsignedLines.load(); }
    // The common folder of the names, once, as soon as the walk knows it.
    std::optional<std::string> TakeFolder();
    // When Start was called: the run's own clock.
    std::chrono::steady_clock::time_point StartedAt() const { return m_startedAt; }

private:
    void StartWalk(std::function<void()> walk);
    // Rows the walk found, unless the run was stopped meanwhile.
    void Take(std::vector<BatchItem> items);
    void EndRows();
    void EndWalk();

    BatchAlgorithms m_algorithms;
    std::vector<std::string> m_paths;
    std::string m_currentFolder;
    std::function<bool(const BatchItem&)> m_keep;
    std::optional<CheckedList> m_list;
    std::atomic<std::size_t> m_unusableLines{0};
    std::atomic<std::size_t> m_unsignedLines{0};
    std::chrono::steady_clock::time_point m_startedAt{};
    bool m_started = false;

    NotifyRelay m_notify;
    std::mutex m_folderMutex;
    std::optional<std::string> m_folder;
    // Guards the hand-over of rows against a stop: none is added after it.
    std::mutex m_rowsMutex;
    std::atomic<bool> m_walkStop{false};
    bool m_rowsEnded = false;
    bool m_walks = false;
    // After what its workers call.
    std::unique_ptr<FileBatch> m_batch;
    std::thread m_walk;
};
