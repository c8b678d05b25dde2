/*
 * The calling thread sleeps until a worker's callback sets a flag, then advances the replay, and
 * repeats until the replay has finished.
 */
#include "engines/RunFilePassAndWait.h"

#include "engines/FilePassReplay.h"

#include <condition_variable>
#include <mutex>

std::string RunFilePassAndWait(IProgressDisplay& progress, FilePassPlan plan,
                               const std::string& mdLabel) {
    plan.paced = true;
    const FilePass pass = plan.md ? FilePass::MD : plan.sha ? FilePass::SHA : FilePass::CRC;

    std::mutex mutex;
    std::condition_variable woken;
    // Remembers a callback that comes before the wait begins, which notify_one alone would lose.
    bool wake = false;
    // Declared after what its workers call into, so it joins them first.
    FilePassReplay replay(
        progress, {[&mdLabel] { return mdLabel; }, [&plan] { return plan.shaIndex; }, [] {}}, [&] {
            {
                std::lock_guard lock(mutex);
                wake = true;
            }
            woken.notify_one();
        });
    replay.Start(plan);
    while (!replay.Finished()) {
        {
            std::unique_lock lock(mutex);
            woken.wait(lock, [&] { return wake; });
            // Cleared before Advance, so a callback during it causes another round.
            wake = false;
        }
        replay.Advance();
    }
    return replay.Result(pass);
}
