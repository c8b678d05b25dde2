/*
 * Runs the digests of a file list whose rows may still be coming in. Start sets the batch going
 * and, when the rows have to be found first, a walking thread that passes them on through Take
 * until EndRows closes the list. Take and EndRows share m_rowsMutex and m_rowsEnded, so no row is
 * added after the end, whether the walk, Stop or the destructor brought it about.
 */
#include "workflow/BatchRun.h"

#include "platform/ThreadPriority.h"
#include "settings/CommandLine.h"
#include "workflow/BatchSource.h"
#include "workflow/DigestKind.h"
#include "workflow/FileBatch.h"

#include <algorithm>
#include <utility>

namespace {

// The algorithms of the table that are among these, in table order.
BatchAlgorithms InTableOrder(const std::vector<const DigestAlgorithm*>& wanted) {
    // Going through the table rather than `wanted` drops duplicates as well. Entries are matched
    // by address, so the pointers have to lead into the table itself; a copy of an entry would be
    // left out.
    BatchAlgorithms ordered;
    for (const DigestAlgorithm& algorithm : DigestTable())
        if (std::find(wanted.begin(), wanted.end(), &algorithm) != wanted.end())
            ordered.push_back(&algorithm);
    return ordered;
}

} // namespace

BatchAlgorithms ChosenListAlgorithms(const AppState& state) {
    std::vector<const DigestAlgorithm*> chosen;
    // Names the table does not know are passed over, so the result may be empty.
    for (const std::string& name : state.listAlgorithms)
        if (const DigestAlgorithm* algorithm = FindDigestNamed(name))
            chosen.push_back(algorithm);
    return InTableOrder(chosen);
}

BatchAlgorithms ListAlgorithms(const AppState& state, std::optional<DigestKind> listKind) {
    BatchAlgorithms chosen = ChosenListAlgorithms(state);
    // The list's own algorithm is added even when the user did not choose it, and InTableOrder
    // merges it when it was chosen already. With nothing chosen the result is that one algorithm,
    // without the three of the settings.
    if (listKind) {
        chosen.push_back(&SelectDigest(listKind->row, listKind->index));
        return InTableOrder(chosen);
    }
    if (!chosen.empty())
        return chosen;
    const auto three = SettingAlgorithms(state);
    return {three.begin(), three.end()};
}

std::vector<std::string> AlgorithmNames(const BatchAlgorithms& algorithms) {
    std::vector<std::string> names;
    names.reserve(algorithms.size());
    for (const DigestAlgorithm* algorithm : algorithms)
        names.emplace_back(algorithm->name);
    return names;
}

// The callback holds `this` and calls m_notify only when the batch has news, so SetNotify may come
// after construction, but the run must stay where it is in memory.
BatchRun::BatchRun(std::vector<std::string> paths, std::string currentFolder,
                   const BatchAlgorithms& algorithms)
    : m_algorithms(algorithms), m_paths(std::move(paths)),
      m_currentFolder(std::move(currentFolder)), m_walks(true),
      m_batch(std::make_unique<FileBatch>(FileBatch::RowsToCome{}, algorithms,
                                          [this] { m_notify(); })) {}

std::unique_ptr<BatchRun> BatchRun::OfFiles(const std::vector<std::string>& paths,
                                            const AppState& state) {
    return std::make_unique<BatchRun>(paths, CurrentFolder(), ListAlgorithms(state, std::nullopt));
}

BatchRun::BatchRun(std::vector<BatchItem> items, const BatchAlgorithms& algorithms)
    : m_algorithms(algorithms),
      m_batch(std::make_unique<FileBatch>(std::move(items), algorithms, [this] { m_notify(); })) {}

BatchRun::BatchRun(CheckedList list, const BatchAlgorithms& algorithms)
    : m_algorithms(algorithms), m_list(std::move(list)), m_walks(true),
      m_batch(std::make_unique<FileBatch>(FileBatch::RowsToCome{}, algorithms,
                                          [this] { m_notify(); })) {}

std::unique_ptr<BatchRun> BatchRun::OfCheckedList(CheckedList list, const AppState& state) {
    const std::optional<DigestKind> kind = list.kind;
    return std::make_unique<BatchRun>(std::move(list), ListAlgorithms(state, kind));
}

BatchRun::~BatchRun() {
    // The walk is joined first because it adds to m_batch. The batch goes next, while m_notify,
    // which it calls, still exists. A walk stuck in a read holds the destructor up.
    EndWalk();
    m_batch.reset();
}

void BatchRun::Start() {
    if (m_started)
        return;
    m_started = true;
    m_startedAt = std::chrono::steady_clock::now();
    m_batch->Start();
    if (!m_walks)
        return;
    if (m_list) {
        // Its folder is the list's own, known to its owner beforehand.
        StartWalk([this] {
            PassedLines passed;
            WalkChecksumList(
                *m_list, [this](std::vector<BatchItem> items) { Take(std::move(items)); },
                &m_walkStop, &passed);
            // Both counts are stored before StartWalk ends the rows and notifies, so they are in
            // place by that last notice.
            m_unusableLines = passed.unusable;
            m_unsignedLines = passed.outsideSignature;
        });
        return;
    }
    StartWalk([this] {
        WalkBatchFiles(
            m_paths, m_currentFolder,
            [this](const std::string& common) {
                {
                    // The lock is let go before m_notify, so that a listener may call TakeFolder
                    // from within the notice without locking m_folderMutex twice.
                    const std::lock_guard lock(m_folderMutex);
                    m_folder = common;
                }
                m_notify();
            },
            [this](std::vector<BatchItem> items) { Take(std::move(items)); }, &m_walkStop);
    });
}

void BatchRun::StartWalk(std::function<void()> walk) {
    try {
        m_walk = std::thread([this, walk = std::move(walk)] {
            LowerThisThreadPriority(FileBatch::kReadingPriorityDrop);
            walk();
            EndRows();
            m_notify();
        });
    } catch (const std::system_error&) {
        // No thread to walk with: the run has the rows it has, none.
        EndRows();
    }
}

void BatchRun::Take(std::vector<BatchItem> items) {
    // The filter runs before the lock is taken, so a slow one does not hold up Stop.
    if (m_keep)
        std::erase_if(items, [this](const BatchItem& item) { return !m_keep(item); });
    {
        const std::lock_guard lock(m_rowsMutex);
        if (m_rowsEnded)
            return;
        m_batch->Add(std::move(items));
    }
    m_notify();
}

void BatchRun::EndRows() {
    const std::lock_guard lock(m_rowsMutex);
    // The walk, Stop and EndWalk may each get here; only the first tells the batch.
    if (m_rowsEnded)
        return;
    m_rowsEnded = true;
    m_batch->EndOfRows();
}

void BatchRun::SetNotify(std::function<void()> notify) {
    m_notify.Set(std::move(notify));
}

void BatchRun::Stop() {
    m_walkStop = true;
    // The walk may be inside a read that does not return: it is not waited
    // for, and what it finds from now on is dropped.
    EndRows();
    m_batch->Stop();
}

void BatchRun::EndWalk() {
    m_walkStop = true;
    if (m_walk.joinable())
        m_walk.join();
    // A run stopped before it started walks no more.
    EndRows();
}

std::optional<std::string> BatchRun::TakeFolder() {
    const std::lock_guard lock(m_folderMutex);
    std::optional<std::string> folder;
    // The swap leaves m_folder empty, so a folder is handed out once, and the caller gets nothing
    // until the walk has found one.
    folder.swap(m_folder);
    return folder;
}
