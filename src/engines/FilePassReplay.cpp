#include "engines/FilePassReplay.h"

#include "engines/FileProgressSteps.h"
#include "engines/IProgressDisplay.h"

namespace {

std::uint64_t StepBytes(FilePass pass) {
    return pass == FilePass::CRC ? kCrcStepBytes : kDigestStepBytes;
}

double BoxX(FilePass pass, const FilePassRunner& source, std::uint64_t steps, double barWidth) {
    if (!source.SizeKnown())
        return UnknownLengthBoxX(steps, pass == FilePass::CRC ? barWidth * 0.5 : barWidth);
    const std::uint64_t done = steps * StepBytes(pass);
    return pass == FilePass::CRC ? CrcBoxX(done, source.Length(), barWidth)
                                 : DigestBoxX(done, source.Length(), barWidth);
}

} // namespace

FilePassReplay::FilePassReplay(IProgressDisplay& progress, Hooks hooks, std::function<void()> wake)
    : m_progress(progress), m_hooks(std::move(hooks)), m_wake(std::move(wake)) {}

FilePassReplay::~FilePassReplay() {
    Stop();
    // Joined here, while everything the workers call back into still exists.
    m_runners.clear();
}

void FilePassReplay::Start(const FilePassPlan& plan) {
    m_path = plan.path;
    FilePassRunner* runner = StartRunner({});
    if (plan.md)
        m_shown.emplace_back(FilePass::MD, plan.mdIndex, runner);
    if (plan.sha)
        m_shown.emplace_back(FilePass::SHA, plan.shaIndex, runner);
    if (plan.crc)
        m_shown.emplace_back(FilePass::CRC, 0, runner);
    if (!m_shown.empty()) {
        // The index was read just now: nothing to compute again.
        Begin(m_shown.front(), false);
        if (m_stopped)
            return;
    }
    runner->Start(plan);
    // A runner that could not start has ended its passes already.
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
    if (plan.md || plan.sha || plan.crc)
        runner->Start(plan);
    return runner;
}

void FilePassReplay::Advance() {
    // A progress call can let events run (a test's tap, a dialog): a look
    // that comes in meanwhile is taken by the one under way.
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
        while (!m_stopped && shown.boxes < done / step) {
            ++shown.boxes;
            m_progress.DrawBox(BoxX(shown.pass, source, shown.boxes, m_progress.BarWidth()));
            if (!m_stopped)
                m_progress.Pump();
            // A paced pass waits here until the events have run.
            shown.source->Shown(shown.pass, shown.boxes);
        }
        if (m_stopped || !ended)
            return;
        shown.result = source.Result(shown.pass);
        if (shown.result == "None") {
            shown.failure = source.Failure();
            m_progress.Clear();
        } else {
            if (!source.SizeKnown())
                shown.lengthRead = source.Length();
            m_progress.FillProgress();
        }
        ++m_current;
    }
}

void FilePassReplay::Begin(Shown& shown, bool mayRedo) {
    shown.begun = true;
    bool redo = false;
    if (shown.pass == FilePass::SHA && mayRedo) {
        const std::int32_t now = m_hooks.shaIndex();
        redo = now != shown.index;
        shown.index = now;
    }
    switch (shown.pass) {
    case FilePass::MD:
        m_progress.SetCaption("计算" + m_hooks.mdLabel());
        break;
    case FilePass::SHA:
        m_progress.SetCaption("计算SHA");
        break;
    case FilePass::CRC:
        m_progress.SetCaption("计算CRC32");
        break;
    }
    if (!m_stopped)
        m_progress.Clear();
    if (!m_stopped)
        m_progress.Repaint();
    if (redo && !m_stopped) {
        // The file is opened again after the caption, as the pass would.
        shown.source->Cancel(FilePass::SHA);
        FilePassPlan plan;
        plan.path = m_path;
        plan.sha = true;
        plan.shaIndex = shown.index;
        shown.source = StartRunner(plan);
    }
}

const FilePassReplay::Shown* FilePassReplay::Find(FilePass pass) const {
    for (const Shown& shown : m_shown)
        if (shown.pass == pass)
            return &shown;
    return nullptr;
}

std::string FilePassReplay::Result(FilePass pass) const {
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

std::int32_t FilePassReplay::IndexUsed(FilePass pass) const {
    const Shown* shown = Find(pass);
    return shown ? shown->index : -1;
}
