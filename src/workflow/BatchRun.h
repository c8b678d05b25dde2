#pragma once
#include "engines/DigestAlgorithm.h"
#include "engines/NotifyRelay.h"
#include "settings/AppState.h"
#include "workflow/BatchItem.h"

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
class BatchRun {
public:
    // Files and folders, as CollectBatchFiles takes them.
    BatchRun(std::vector<std::string> paths, std::string currentFolder,
             const BatchAlgorithms& algorithms);
    // The files and folders named, from the current folder, with the
    // settings' algorithms.
    static std::unique_ptr<BatchRun> OfFiles(const std::vector<std::string>& paths,
                                             const AppState& state);
    // Rows known beforehand (a checked list's).
    BatchRun(std::vector<BatchItem> items, const BatchAlgorithms& algorithms);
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
    // The walk ends (waited for, so that no row comes after) and the
    // workers take no new row.
    void Stop();

    FileBatch& Batch() { return *m_batch; }
    const FileBatch& Batch() const { return *m_batch; }
    const BatchAlgorithms& Algorithms() const { return m_algorithms; }
    // The files and folders named; empty for rows given beforehand.
    const std::vector<std::string>& Paths() const { return m_paths; }
    // The folder the paths are taken from.
    const std::string& StartFolder() const { return m_currentFolder; }
    // The common folder of the names, once, as soon as the walk knows it.
    std::optional<std::string> TakeFolder();
    // When Start was called: the run's own clock.
    std::chrono::steady_clock::time_point StartedAt() const { return m_startedAt; }

private:
    void EndWalk();

    BatchAlgorithms m_algorithms;
    std::vector<std::string> m_paths;
    std::string m_currentFolder;
    std::function<bool(const BatchItem&)> m_keep;
    std::chrono::steady_clock::time_point m_startedAt{};
    bool m_started = false;

    NotifyRelay m_notify;
    std::mutex m_folderMutex;
    std::optional<std::string> m_folder;
    std::atomic<bool> m_walkStop{false};
    std::atomic<bool> m_walkEnded{true};
    // After what its workers call.
    std::unique_ptr<FileBatch> m_batch;
    std::thread m_walk;
};
