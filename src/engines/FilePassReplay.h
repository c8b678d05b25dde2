#pragma once
#include "engines/FilePassRunner.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class IProgressDisplay;

// One file job of the main window: its passes run concurrently on worker
// threads (FilePassRunner) while this object, on the GUI thread, shows them
// one after another on the progress display exactly as passes run in turn
// would: the pass's caption, clear and repaint, a box at each of its
// progress points that the pass has really reached, then the fill (or the
// clear when it failed). A later pass that is already done shows its boxes
// and fill at once; nothing is drawn ahead of the work.
//
// The owner's thread never waits here. A worker that has got further calls
// `wake` (from its own thread); the owner answers by calling Advance on its
// thread, through its event loop or a wait of its own. Several wakes may be
// answered by one Advance.
class FilePassReplay {
public:
    struct Hooks {
        // The MD row's label, read when the MD pass begins ("MD5").
        std::function<std::string()> mdLabel;
        // The SHA index current when the SHA pass begins. A digest computed
        // ahead with another index is thrown away and computed again.
        std::function<std::int32_t()> shaIndex;
        // Every planned pass has been shown; the results are ready. Called
        // once, last thing, from Advance; the object must not be destroyed
        // inside it.
        std::function<void()> finished;
    };

    FilePassReplay(IProgressDisplay& progress, Hooks hooks, std::function<void()> wake);
    ~FilePassReplay();
    FilePassReplay(const FilePassReplay&) = delete;
    FilePassReplay& operator=(const FilePassReplay&) = delete;

    // Shows the first pass's caption, clear and repaint, then starts the
    // workers: the file is opened only after that, as a pass would do. A
    // paced plan's pass goes past each progress point only once Advance has
    // drawn its box and let events run.
    void Start(const FilePassPlan& plan);
    // Nothing more is drawn or reported; the workers are told to stop.
    void Stop();
    // Shows what the workers have done since the last look; on the owner's
    // thread, whenever `wake` has been called.
    void Advance();
    bool Finished() const { return m_reported; }

    // Once finished: what the pass gave ("None" when it failed), and the
    // algorithm index it was computed with.
    std::string Result(FilePass pass) const;
    std::int32_t IndexUsed(FilePass pass) const;
    // Once finished: why a pass got no value because of the file (the first
    // such pass's reason); Kind::None when every pass read it whole, or
    // failed for no fault of the file's.
    FileReadFailure Failure() const;
    // Once finished, for a file whose size was not known beforehand: the
    // bytes a pass read to its end and hashed.
    std::optional<std::uint64_t> LengthRead() const;

private:
    // A pass as the display shows it.
    struct Shown {
        Shown(FilePass p, std::int32_t i, FilePassRunner* s) : pass(p), index(i), source(s) {}
        FilePass pass;
        std::int32_t index = 0;
        FilePassRunner* source = nullptr;
        bool begun = false;
        std::uint64_t boxes = 0;
        std::string result;
        FileReadFailure failure;
        std::optional<std::uint64_t> lengthRead;
    };

    void AdvanceOnce();
    void Begin(Shown& shown, bool mayRedo);
    FilePassRunner* StartRunner(const FilePassPlan& plan);
    const Shown* Find(FilePass pass) const;

    IProgressDisplay& m_progress;
    Hooks m_hooks;
    std::string m_path;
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
