#include "engines/FilePassReplay.h"

#include "engines/FileProgressSteps.h"
#include "engines/FileRunEvents.h"

namespace {

double Share(HashRow pass, const FilePassRunner& source, std::uint64_t steps) {
    if (!source.SizeKnown())
        return UnknownLengthShare(steps);
    return PassShare(pass, steps * StepBytes(pass), source.Length());
}

} // namespace

FilePassReplay::FilePassReplay(IFileRunEvents& events, Hooks hooks, std::function<void()> wake)
    : m_events(events), m_hooks(std::move(hooks)), m_wake(std::move(wake)) {}

FilePassReplay::~FilePassReplay() {
    Stop();
    // Joined here, while everything the workers call back into still exists.
    m_runners.clear();
}

void FilePassReplay::Start(const FilePassPlan& plan, std::unique_ptr<FilePassRunner> running) {
    m_path = plan.path;
    m_expected = plan.expected;
    const bool takenOver = running != nullptr;
    FilePassRunner* runner =
        takenOver ? m_runners.emplace_back(std::move(running)).get() : StartRunner({});
    if (takenOver)
        runner->SetNotify([this] { m_wake(); });
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC})
        if (plan[row])
            m_shown.emplace_back(row, plan[row], runner);
    if (!m_shown.empty()) {
        // The index was read just now: nothing to compute again.
        Begin(m_shown.front(), false);
        if (m_stopped)
            return;
    }
    if (!takenOver)
        runner->Start(plan);
    // A runner that could not start has ended its passes already; one taken
    // over may have ended them all before it was.
    m_wake();
}

void FilePassReplay::Stop() {
    m_stopped = true;
    for (const auto& runner : m_runners)
        runner->Cancel();
}

FilePassRunner* FilePassReplay::StartRunner(const FilePassPlan& plan) {
    m_runners.push_back(std::make_unique<FilePassRunner>([this] { m_wake(); }));
    FilePassRunner* runner = m_runners.back().get();
    // An empty plan leaves the start to the caller.
    if (plan.Any())
        runner->Start(plan);
    return runner;
}

void FilePassReplay::Advance() {
    // An event's receiver can let events run (a test's tap, a dialog): a
    // look that comes in meanwhile is taken by the one under way.
    if (m_advancing) {
        m_again = true;
        return;
    }
    m_advancing = true;
    do {
        m_again = false;
        AdvanceOnce();
    } while (m_again && !m_stopped);
    m_advancing = false;

    if (!m_stopped && !m_reported && m_current == m_shown.size()) {
        m_reported = true;
        m_hooks.finished();
    }
}

void FilePassReplay::AdvanceOnce() {
    while (!m_stopped && m_current < m_shown.size()) {
        Shown& shown = m_shown[m_current];
        if (!shown.begun) {
            Begin(shown, true);
            continue;
        }
        const FilePassRunner& source = *shown.source;
        // Read before the count: once a pass has ended, its count is final.
        const bool ended = source.Ended(shown.pass);
        const std::uint64_t done = source.Done(shown.pass);
        const std::uint64_t step = StepBytes(shown.pass);
        while (!m_stopped && shown.steps < done / step) {
            ++shown.steps;
            m_events.PassReached(shown.pass, Share(shown.pass, source, shown.steps));
        }
        if (m_stopped || !ended)
            return;
        shown.result = source.Result(shown.pass);
        const bool readWhole = shown.result != "None";
        if (!readWhole)
            shown.failure = source.Failure();
        else if (!source.SizeKnown())
            shown.lengthRead = source.Length();
        ++m_current;
        m_events.PassEnded(shown.pass, readWhole);
    }
}

void FilePassReplay::Begin(Shown& shown, bool mayRedo) {
    shown.begun = true;
    bool redo = false;
    if (shown.pass == HashRow::SHA && mayRedo) {
        const DigestAlgorithm& now = SelectDigest(HashRow::SHA, m_hooks.shaIndex());
        redo = &now != shown.algorithm;
        shown.algorithm = &now;
    }
    m_events.PassBegan(shown.pass, *shown.algorithm);
    if (redo && !m_stopped) {
        // The file is opened again after the pass has begun, as it would be.
        shown.source->Cancel(HashRow::SHA);
        FilePassPlan plan;
        plan.path = m_path;
        // The values shown together are of one version of the file.
        plan.expected = m_expected ? m_expected : m_shown.front().source->Version();
        plan[HashRow::SHA] = shown.algorithm;
        shown.source = StartRunner(plan);
    }
}

const FilePassReplay::Shown* FilePassReplay::Find(HashRow pass) const {
    for (const Shown& shown : m_shown)
        if (shown.pass == pass)
            return &shown;
    return nullptr;
}

std::string FilePassReplay::Result(HashRow pass) const {
    const Shown* shown = Find(pass);
    return shown ? shown->result : std::string("None");
}

FileReadFailure FilePassReplay::Failure() const {
    for (const Shown& shown : m_shown)
        if (shown.failure.kind != FileReadFailure::Kind::None)
            return shown.failure;
    return {};
}

std::optional<std::uint64_t> FilePassReplay::LengthRead() const {
    for (const Shown& shown : m_shown)
        if (shown.lengthRead)
            return shown.lengthRead;
    return std::nullopt;
}

std::optional<FileVersion> FilePassReplay::Version() const {
    if (m_shown.empty())
        return std::nullopt;
    return m_shown.front().source->Version();
}

std::int32_t FilePassReplay::IndexUsed(HashRow pass) const {
    const Shown* shown = Find(pass);
    return shown ? shown->algorithm->index : -1;
}
