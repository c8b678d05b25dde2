/*
 * Runs one file through the three hash rows and hands a test the values, the failure, the length
 * read and the event log together. RunFile starts the replay, sleeps until it is woken and calls
 * Advance, again and again, until the finish callback ends the loop. PassOf later cuts one row's
 * lines out of that log. ChangeDuringRead hooks into the reads from outside, so it has to exist
 * before RunFile is called.
 */
#include "support/FileRun.h"

#include "engines/FilePassReplay.h"
#include "engines/FilePassRunner.h"
#include "support/RecordingEvents.h"
#include "support/TempDir.h"

#include <condition_variable>
#include <mutex>

std::vector<std::string> FileRunResult::PassOf(HashRow row) const {
    const std::string began = "began ";
    std::vector<std::string> pass;
    bool inside = false;
    for (const std::string& event : events) {
        // A "began" line for another row, or with a name the lookup does not find, switches
        // collecting off.
        if (event.rfind(began, 0) == 0) {
            const DigestAlgorithm* algorithm = FindDigestNamed(event.substr(began.size()));
            inside = algorithm && algorithm->row == row;
        }
        if (inside)
            pass.push_back(event);
        // The prefix matches "end none" as well as "end", and the line itself is already collected
        // by now.
        if (inside && event.rfind("end", 0) == 0)
            inside = false;
    }
    return pass;
}

FileRunResult RunFile(const std::string& path, std::int32_t mdIndex, std::int32_t shaIndex) {
    RecordingEvents events;
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    bool finished = false;
    FileRunResult result;
    {
        // Declared after what its workers call into, so it joins them first.
        FilePassReplay replay(events, {[shaIndex] { return shaIndex; }, [&] { finished = true; }},
                              [&] {
                                  {
                                      std::lock_guard lock(mutex);
                                      wake = true;
                                  }
                                  woken.notify_one();
                              });
        FilePassPlan plan;
        plan.path = path;
        plan[HashRow::MD] = &SelectDigest(HashRow::MD, mdIndex);
        plan[HashRow::SHA] = &SelectDigest(HashRow::SHA, shaIndex);
        plan[HashRow::CRC] = &SelectDigest(HashRow::CRC, 0);
        replay.Start(plan);
        while (!finished) {
            {
                std::unique_lock lock(mutex);
                // The flag keeps a wake that came before this wait. It is cleared before Advance,
                // so a wake during Advance brings another turn instead of being lost.
                woken.wait(lock, [&] { return wake; });
                wake = false;
            }
            replay.Advance();
        }
        for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC})
            result.values[static_cast<std::size_t>(row)] = replay.Result(row);
        result.failure = replay.Failure();
        result.lengthRead = replay.LengthRead();
    }
    result.events = events.calls;
    return result;
}

ChangeDuringRead::ChangeDuringRead(std::string path, std::uint64_t offset,
                                   std::function<void()> change)
    : m_change(std::move(change)) {
    // The probe captures this, so the destructor has to take it out again.
    FilePassRunner::SetReadProbe(
        [this, path = std::move(path), offset](const std::string& read, std::uint64_t at) {
            // Readers may call at once: the change is made by one of them.
            if (read == path && at >= offset && !m_happened.exchange(true))
                m_change();
        });
}

ChangeDuringRead::~ChangeDuringRead() {
    FilePassRunner::SetReadProbe(nullptr);
}

std::string PatternContent(std::uint64_t size) {
    std::string bytes(size, '\0');
    for (std::uint64_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(PatternByte(i));
    return bytes;
}
