#pragma once
#include "engines/FilePassRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IFileRunEvents;

// One file job of the main window: its passes run concurrently on worker
// threads (FilePassRunner) while this object, on the owner's thread, reports
// them one after another exactly as passes run in turn would: the pass
// began, each of its progress points that it has really reached, its end. A
// later pass that is already done is reported at once; nothing is reported
// ahead of the work.
//
// The owner's thread never waits here. A worker that has got further calls
// `wake` (from its own thread); the owner answers by calling Advance on its
// thread, through its event loop or a wait of its own. Several wakes may be
// answered by one Advance.
class FilePassReplay {
public:
    struct Hooks {
        // The SHA index current when the SHA pass begins. A digest computed
        // ahead with another index is thrown away and computed again.
        std::function<std::int32_t()> shaIndex;
        // Every planned pass has been reported; the results are ready.
        // Called once, last thing, from Advance; the object must not be
        // destroyed inside it.
        std::function<void()> finished;
    };

    FilePassReplay(IFileRunEvents& events, Hooks hooks, std::function<void()> wake);
    ~FilePassReplay();
    FilePassReplay(const FilePassReplay&) = delete;
    FilePassReplay& operator=(const FilePassReplay&) = delete;

    // Reports the first pass's beginning, then starts the workers: the file
    // is opened only after that, as a pass would do. Passes already running
    // on this very plan (started before their window existed) are taken over
    // instead: what they did meanwhile is reported as they report next.
    void Start(const FilePassPlan& plan, std::unique_ptr<FilePassRunner> running = nullptr);
    // Nothing more is reported; the workers are told to stop.
    void Stop();
    // Reports what the workers have done since the last look; on the owner's
    // thread, whenever `wake` has been called.
    void Advance();
    bool Finished() const { return m_reported; }

    // Once finished: what the pass gave ("None" when it failed), and the
    // algorithm index it was computed with (-1 for a row not planned).
    std::string Result(HashRow pass) const;
    std::int32_t IndexUsed(HashRow pass) const;
    // Once finished: why a pass got no value because of the file (the first
    // such pass's reason); Kind::None when every pass read it whole, or
    // failed for no fault of the file's.
    FileReadFailure Failure() const;
    // Once finished, for a file whose size was not known beforehand: the
    // bytes a pass read to its end and hashed.
    std::optional<std::uint64_t> LengthRead() const;
    // Once finished: the version of the file the passes read
    // (FilePassRunner::Version), nothing where it was never opened. A pass
    // read again on another reader is held to the first one's version.
    std::optional<FileVersion> Version() const;

private:
    // A pass as it is reported.
    struct Shown {
        Shown(HashRow p, const DigestAlgorithm* a, FilePassRunner* s)
            : pass(p), algorithm(a), source(s) {}
        HashRow pass;
        const DigestAlgorithm* algorithm = nullptr;
        FilePassRunner* source = nullptr;
        bool begun = false;
        std::uint64_t steps = 0;
        std::string result;
        FileReadFailure failure;
        std::optional<std::uint64_t> lengthRead;
    };

    void AdvanceOnce();
    void Begin(Shown& shown, bool mayRedo);
    FilePassRunner* StartRunner(const FilePassPlan& plan);
    const Shown* Find(HashRow pass) const;

    IFileRunEvents& m_events;
    Hooks m_hooks;
    std::string m_path;
    std::optional<FileVersion> m_expected;
    std::vector<Shown> m_shown;
    std::size_t m_current = 0;
    bool m_stopped = false;
    bool m_reported = false;
    bool m_advancing = false;
    bool m_again = false;
    std::function<void()> m_wake;
    // Last, so that the workers are joined before anything they use goes.
    std::vector<std::unique_ptr<FilePassRunner>> m_runners;
};
