#include "workflow/FileWork.h"

#include "engines/FileRunEvents.h"
#include "platform/FileReader.h"
#include "platform/mod_Main.h"
#include "workflow/FileHeadStart.h"
#include "workflow/IFileView.h"
#include "workflow/PastedDigest.h"

#include <algorithm>

namespace {

constexpr HashRow kRows[] = {HashRow::MD, HashRow::SHA, HashRow::CRC};
constexpr HashRow kChoosableRows[] = {HashRow::MD, HashRow::SHA};

std::size_t At(HashRow row) {
    return static_cast<std::size_t>(row);
}

// A value that is no digest of the kind ("None", the empty text) is not
// checked: there is nothing to agree or disagree with.
bool IsDigestOf(const std::string& value, DigestKind kind) {
    return value.size() == DigestKindHexLength(kind);
}

std::optional<DigestVerdict> PasteVerdict(const std::string& value, DigestKind kind,
                                          const std::string& hex) {
    if (!IsDigestOf(value, kind))
        return std::nullopt;
    return DigestVerdict{SameDigest(value, hex), std::string(), false, {}};
}

FileRunOutcome OutcomeOf(const FileReadFailure& failure) {
    switch (failure.kind) {
    case FileReadFailure::Kind::None:
        break;
    case FileReadFailure::Kind::Changed:
        return {FileRunOutcome::Kind::Changed, 0, false, {}};
    case FileReadFailure::Kind::Unreadable:
        return {FileRunOutcome::Kind::Unreadable, failure.error, false, {}};
    }
    return {};
}

} // namespace

FileWork::FileWork(AppState& state, IFileView& view, IFileRunEvents& events,
                   std::function<void()> wake, ListLookup::Finder listFinder,
                   FileFactsLookup::Looker fileLooker)
    : m_state(state), m_view(view), m_events(events), m_wake(std::move(wake)),
      m_listFinder(std::move(listFinder)), m_fileLooker(std::move(fileLooker)) {}

FileWork::~FileWork() {
    // The workers are stopped and joined before anything they report to goes.
    m_shutDown = true;
    DropJob();
}

template <typename Call> void FileWork::InJob(Call call) {
    FilePassReplay& job = *m_job;
    ++m_jobCalls;
    call(job);
    --m_jobCalls;
    if (m_jobCalls == 0)
        m_retired.clear();
}

std::int32_t FileWork::Setting(HashRow row) const {
    return SettingIndex(m_state, row);
}

std::int32_t FileWork::Current(HashRow row) const {
    if (const std::optional<std::int32_t>& chosen = m_fileChoice[At(row)])
        return *chosen;
    return Setting(row);
}

void FileWork::ShowForFile(HashRow row, std::int32_t index) {
    if (index == Setting(row))
        m_fileChoice[At(row)].reset();
    else
        m_fileChoice[At(row)] = index;
    m_view.ShowAlgorithm(row, index);
}

void FileWork::DropFileChoices() {
    m_replacedChoice = {};
    for (const HashRow row : kChoosableRows)
        if (m_fileChoice[At(row)]) {
            m_fileChoice[At(row)].reset();
            m_view.ShowAlgorithm(row, Setting(row));
        }
}

bool FileWork::Submit(const std::string& path) {
    if (m_shutDown || !FileExists(path))
        return false;
    // The file the user gives now is the one wanted: the work under way
    // stops rather than holding the new file up for as long as it reads.
    if (m_state.bBusy) {
        if (!StopForNewFile())
            return true; // a receiver of the old run's end acted: its word stands
    }
    m_state.bBusy = true;
    StartFlow(path);
    return true;
}

FileRunKind FileWork::RunKind() const {
    return m_kind == Kind::Flow         ? FileRunKind::WholeFile
           : m_kind == Kind::Candidates ? FileRunKind::OtherAlgorithms
                                        : FileRunKind::OneRow;
}

void FileWork::DropDoubts() {
    // A doubted digest stays unanswered: no mark, rather than a guess.
    for (const HashRow row : kChoosableRows)
        if (m_doubts[At(row)]) {
            m_doubts[At(row)].reset();
            m_shown.verdicts[At(row)].reset();
            ShowMark(row);
        }
}

bool FileWork::StopForNewFile() {
    const FileRunKind kind = RunKind();
    m_paste.reset();
    // The old job is told to stop and let go of; its workers end on their
    // own (a read that blocks holds up only its own thread) and nothing they
    // do later reaches this object.
    DropJob();
    DropDoubts();
    const unsigned stops = m_stops;
    // A run still looking for its lists has reported nothing yet.
    if (m_events.RunOpen())
        m_events.RunEnded(kind, {FileRunOutcome::Kind::Cancelled, 0, false, {}});
    return !StoppedSince(stops);
}

void FileWork::AlgorithmChosen(HashRow row) {
    // The user's own choice, now the setting, replaces the file's; a cancel
    // brings the file's back.
    if (m_fileChoice[At(row)])
        m_replacedChoice[At(row)] = m_fileChoice[At(row)];
    m_fileChoice[At(row)].reset();
    if (m_shutDown || m_state.bStrMode || m_shown.path.empty() || row == HashRow::CRC)
        return;
    if (m_state.bBusy) {
        // Recomputed when the work under way ends; until then the row keeps
        // no value of the algorithm it no longer names.
        ShowRow(row);
        return;
    }
    m_state.bBusy = true;
    StartRecompute(row);
}

bool FileWork::VerifyPasted(std::string_view text) {
    if (m_shutDown || m_state.bBusy || m_state.bStrMode || m_shown.path.empty())
        return false;
    const std::optional<PastedDigest> pasted = ParsePastedDigest(text);
    if (!pasted)
        return false;
    const DigestKind kind =
        PastedDigestKind(*pasted, m_shown.index[At(HashRow::MD)], m_shown.index[At(HashRow::SHA)]);
    if (kind.index == m_shown.index[At(kind.row)]) {
        m_shown.verdicts[At(kind.row)] =
            PasteVerdict(m_shown.value[At(kind.row)], kind, pasted->hex);
        if (const std::optional<DigestVerdict>& verdict = m_shown.verdicts[At(kind.row)];
            verdict && !verdict->match)
            NoteDoubt(kind.row, pasted->hex, pasted->candidates, {}, false, std::nullopt);
        ShowMark(kind.row);
        if (m_doubts[At(kind.row)]) {
            m_state.bBusy = true;
            StartCandidates(kind.row);
        }
        return true;
    }
    // The row takes the digest's algorithm for this file, and the verdict
    // waits for the value computed with it.
    ShowForFile(kind.row, kind.index);
    m_paste = PendingPaste{kind, pasted->hex, pasted->candidates};
    m_state.bBusy = true;
    StartRecompute(kind.row);
    return true;
}

bool FileWork::Cancel() {
    if (m_shutDown || !m_state.bBusy)
        return false;
    m_paste.reset();
    const bool mdWaited = RowPending(HashRow::MD);
    const bool shaWaited = RowPending(HashRow::SHA);
    const FileRunKind kind = RunKind();
    DropJob();
    DropDoubts();
    // A row chosen during the run goes back to the algorithm its kept digest
    // was computed with; a row emptied to wait for a value shows it again.
    if (!m_shown.path.empty() && !m_state.bStrMode) {
        for (const HashRow row : kChoosableRows)
            if (m_shown.index[At(row)] >= 0 && m_shown.index[At(row)] != Current(row)) {
                // Shown for this file by a list or paste, it is so again and
                // the user's choice stays the setting; else the choice is
                // taken back.
                if (m_replacedChoice[At(row)] == m_shown.index[At(row)]) {
                    m_fileChoice[At(row)] = m_shown.index[At(row)];
                } else {
                    m_fileChoice[At(row)].reset();
                    (row == HashRow::MD ? m_state.lngMDHashType : m_state.lngSHAHashType) =
                        m_shown.index[At(row)];
                }
                m_view.ShowAlgorithm(row, m_shown.index[At(row)]);
            }
    }
    m_replacedChoice = {};
    if (!m_shown.path.empty() && !m_state.bStrMode) {
        if (mdWaited)
            ShowRow(HashRow::MD);
        if (shaWaited)
            ShowRow(HashRow::SHA);
    }
    m_events.RunEnded(kind, {FileRunOutcome::Kind::Cancelled, 0, false, {}});
    m_state.bBusy = false;
    return true;
}

void FileWork::Shutdown() {
    m_shutDown = true;
    DropJob();
    m_state.bBusy = false;
}

void FileWork::FileViewCleared() {
    m_shown = Shown{};
    m_paste.reset();
    m_doubts = {};
    DropFileChoices();
    ++m_generation;
}

void FileWork::GiveHeadStart(std::unique_ptr<FileHeadStart> headStart) {
    m_headStart = std::move(headStart);
}

void FileWork::DropJob() {
    ++m_stops;
    m_headStart.reset();
    m_lookup.reset();
    m_facts.reset();
    DropCandidates();
    if (!m_job)
        return;
    m_job->Stop();
    // Inside one of its own calls it goes once that call has returned.
    if (m_jobCalls > 0)
        m_retired.push_back(std::move(m_job));
    m_job.reset();
}

void FileWork::StartJob(Kind kind, const FilePassPlan& plan,
                        std::unique_ptr<FilePassRunner> running) {
    m_kind = kind;
    m_jobFinished = false;
    FilePassReplay::Hooks hooks{
        [this] { return Current(HashRow::SHA); },
        // Called inside the job's Advance: the end is handled once it returns.
        [this] { m_jobFinished = true; },
    };
    m_job = std::make_unique<FilePassReplay>(m_events, std::move(hooks), m_wake);
    InJob([&](FilePassReplay& job) { job.Start(plan, std::move(running)); });
}

void FileWork::Advance() {
    if (m_lookup) {
        if (m_lookup->Ready() || m_lookup->TimedOut())
            ListsFound();
        return;
    }
    if (m_facts) {
        if (m_facts->Facts())
            FactsFound();
        return;
    }
    if (m_candidates) {
        // The slowest candidate sets the pace the bar shows.
        bool ended = true;
        std::uint64_t least = m_candidates->Length();
        for (std::size_t slot = 0; slot < m_candidateKinds.size(); ++slot) {
            ended = ended && m_candidates->Ended(slot);
            least = std::min(least, m_candidates->Done(slot));
        }
        if (ended)
            return CandidatesFinished();
        if (m_candidates->Length() > 0) {
            const double share =
                static_cast<double>(least) / static_cast<double>(m_candidates->Length());
            if (share >= m_candidateShare + 0.01) {
                m_candidateShare = share;
                m_events.PassReached(m_candidateRow, share);
            }
        }
        return;
    }
    if (!m_job || m_jobCalls > 0)
        return;
    InJob([](FilePassReplay& job) { job.Advance(); });
    // A job cancelled meanwhile is gone; one started meanwhile has not ended.
    if (m_job && m_jobFinished)
        JobFinished();
}

void FileWork::JobFinished() {
    if (m_kind == Kind::Flow)
        FlowFinished();
    else
        RecomputeFinished();
}

void FileWork::StartFlow(const std::string& path) {
    m_paste.reset();
    m_doubts = {};
    if (m_state.bStrMode)
        m_view.ShowFilePage();
    // A new file shows the user's own algorithms unless its lists say otherwise.
    DropFileChoices();
    // Read before the window is painted, so that a row that follows a list
    // is painted with its new name before the long work starts: a few
    // milliseconds even in a folder of ten thousand files, but off this
    // thread, so that a stalled folder cannot freeze the window.
    m_kind = Kind::Flow;
    m_lookupPath = path;
    m_lookup = std::make_unique<ListLookup>(path, m_wake, kListBudget, m_listFinder);
    // A lookup that could not start has timed out already.
    m_wake();
}

void FileWork::ListsFound() {
    const unsigned stops = m_stops;
    const std::string path = m_lookupPath;
    m_listsSkipped = !m_lookup->Ready();
    m_runListed = m_listsSkipped ? std::vector<ListedDigest>() : m_lookup->Take();
    m_lookup.reset();
    FollowListedAlgorithms();
    m_view.RepaintWindow();
    m_events.RunBegan(FileRunKind::WholeFile);
    if (StoppedSince(stops))
        return;
    m_run = FileResults{};
    m_run.path = path;
    // Looked at as the run begins and before its passes, as designed, but
    // off this thread: a file on a stalled mount holds up its run, never
    // the window (Esc or another file stops it meanwhile).
    m_facts = std::make_unique<FileFactsLookup>(path, m_wake, m_fileLooker);
}

void FileWork::FactsFound() {
    const FileFacts facts = *m_facts->Facts();
    m_facts.reset();
    const std::string path = m_run.path;
    m_run.size = facts.size;
    const auto words = [](const std::optional<struct timespec>& time) {
        return time ? FormatFileTime(*time) : std::string("None");
    };
    m_run.createTime = words(facts.created);
    m_run.modifyTime = words(facts.modified);

    // The MD pass takes the algorithm current now; the SHA pass the one
    // current when it begins, which the replay checks then.
    FilePassPlan plan;
    plan.path = path;
    for (const HashRow row : kRows)
        plan[row] = &SelectDigest(row, Current(row));
    // Passes started before the window existed are this run's when they
    // compute what it plans; only the first file has them.
    std::unique_ptr<FilePassRunner> running;
    if (m_headStart)
        running = m_headStart->Take(plan);
    m_headStart.reset();
    StartJob(Kind::Flow, plan, std::move(running));
}

void FileWork::FlowFinished() {
    const unsigned stops = m_stops;
    const std::unique_ptr<FilePassReplay> job = std::move(m_job);
    // Done only where the file was read whole: a value of "None" because
    // the file changed or could not be read is no success.
    FileRunOutcome outcome = OutcomeOf(job->Failure());
    outcome.listsSkipped = m_listsSkipped;
    if (outcome.kind == FileRunOutcome::Kind::Done)
        outcome.uncheckedAlgorithm = UncheckableAlgorithm(m_runListed);
    m_events.RunEnded(FileRunKind::WholeFile, outcome);
    if (StoppedSince(stops))
        return;
    // The results belong on the file page, also when the user went to the
    // text page while the file was read.
    if (m_state.bStrMode)
        m_view.ShowFilePage();
    m_run.md = job->Result(HashRow::MD);
    m_run.sha = job->Result(HashRow::SHA);
    m_run.crc = job->Result(HashRow::CRC);
    // A file whose size the kernel did not know is as long as what was read.
    // A size it did know stays as read before the passes, as designed.
    if (const std::optional<std::uint64_t> read = job->LengthRead();
        read && (m_run.size == 0 || FileReader::OnPseudoFileSystem(m_run.path)))
        m_run.size = static_cast<std::int64_t>(*read);
    m_shown = Shown{};
    m_shown.path = m_run.path;
    for (const HashRow row : kRows) {
        m_shown.index[At(row)] = job->IndexUsed(row);
        m_shown.value[At(row)] = job->Result(row);
    }
    m_shown.listed = std::move(m_runListed);
    m_runListed.clear();
    ++m_generation;
    // A row whose algorithm was chosen after its pass had begun is computed
    // again next; its value of the old algorithm is kept, not shown.
    FileResults shown = m_run;
    if (RowPending(HashRow::MD))
        shown.md.clear();
    if (RowPending(HashRow::SHA))
        shown.sha.clear();
    m_view.ShowFileResults(shown);
    // Every row is answered, so no mark of the file shown before stays.
    for (const HashRow row : kRows) {
        m_shown.verdicts[At(row)] = ListVerdict(row);
        ShowMark(row);
    }
    Continue();
}

void FileWork::FollowListedAlgorithms() {
    for (const HashRow row : kChoosableRows) {
        // The row's own algorithm when a list gives it, else the first one
        // of the row that a list gives.
        const ListedDigest* listed = PickListedDigest(m_runListed, row, Current(row));
        if (listed && listed->kind.index != Current(row)) {
            ShowForFile(row, listed->kind.index);
            // No value of the file shown before stands under the new name.
            ShowRow(row);
        }
    }
}

std::optional<std::size_t> FileWork::ListedFor(HashRow row) const {
    const DigestKind kind{row, m_shown.index[At(row)]};
    for (std::size_t i = 0; i < m_shown.listed.size(); ++i) {
        const std::vector<DigestKind>& candidates = m_shown.listed[i].candidates;
        if (std::find(candidates.begin(), candidates.end(), kind) != candidates.end())
            return i;
    }
    return std::nullopt;
}

std::optional<DigestVerdict> FileWork::ListVerdict(HashRow row) {
    const DigestKind kind{row, m_shown.index[At(row)]};
    const std::string& value = m_shown.value[At(row)];
    const std::optional<std::size_t> at = ListedFor(row);
    // A list of another algorithm of the row says nothing about this value.
    if (!IsDigestOf(value, kind) || !at)
        return std::nullopt;
    const ListedDigest& listed = m_shown.listed[*at];
    // Where the lists disagree, a match with any of their values is said with
    // the dispute, never as a plain match.
    const bool matchesOther =
        std::any_of(listed.otherValues.begin(), listed.otherValues.end(),
                    [&value](const std::string& other) { return SameDigest(value, other); });
    DigestVerdict verdict{
        SameDigest(value, listed.hex) || matchesOther, listed.listName, listed.disputed, {}};
    if (!verdict.match && listed.noneMatched)
        verdict.tried = listed.candidates;
    if (!verdict.match && !listed.noneMatched)
        NoteDoubt(row, listed.hex, listed.candidates, listed.listName, listed.disputed, at);
    return verdict;
}

void FileWork::NoteDoubt(HashRow row, const std::string& hex,
                         const std::vector<DigestKind>& candidates, const std::string& listName,
                         bool disputed, std::optional<std::size_t> listed) {
    if (candidates.size() < 2)
        return;
    // Only a value read whole can be set against the others.
    if (!IsDigestOf(m_shown.value[At(row)], DigestKind{row, m_shown.index[At(row)]}))
        return;
    m_doubts[At(row)] = Doubt{hex, candidates, listName, disputed, listed};
}

bool FileWork::RowPending(HashRow row) const {
    if (m_shown.index[At(row)] != Current(row))
        return true;
    return m_job && m_kind == Kind::Recompute && m_recomputeRow == row;
}

void FileWork::ShowMark(HashRow row) {
    // No mark while the value is not there yet, nor while a mismatch may
    // still be another algorithm's match.
    const bool waits = RowPending(row) || m_doubts[At(row)];
    m_view.ShowVerdict(row, waits ? std::nullopt : m_shown.verdicts[At(row)]);
}

void FileWork::ShowRow(HashRow row) {
    // Only the file page shows the kept values; the text page shows its own.
    if (m_shown.path.empty() || m_state.bStrMode)
        return;
    m_view.ShowDigest(row, RowPending(row) ? std::string() : m_shown.value[At(row)]);
    ShowMark(row);
}

void FileWork::StartRecompute(HashRow row) {
    m_recomputeRow = row;
    m_recomputeGeneration = m_generation;
    // The row shows no value until the new one is there, not even one of the
    // same algorithm: the file may have changed since it was read.
    m_view.ShowDigest(row, std::string());
    m_view.ShowVerdict(row, std::nullopt);
    const unsigned stops = m_stops;
    m_events.RunBegan(FileRunKind::OneRow);
    if (StoppedSince(stops))
        return;
    FilePassPlan plan;
    plan.path = m_shown.path;
    plan[row] = &SelectDigest(row, Current(row));
    StartJob(Kind::Recompute, plan);
}

void FileWork::RecomputeFinished() {
    const unsigned stops = m_stops;
    const std::unique_ptr<FilePassReplay> job = std::move(m_job);
    const HashRow row = m_recomputeRow;
    m_events.RunEnded(FileRunKind::OneRow, OutcomeOf(job->Failure()));
    // Another file arrived, or the work was stopped, while the end was shown.
    if (StoppedSince(stops))
        return;
    // Written only where it still belongs: the same file on the file page.
    if (!m_shutDown && !m_state.bStrMode && m_recomputeGeneration == m_generation) {
        const std::string value = job->Result(row);
        const std::int32_t used = job->IndexUsed(row);
        m_shown.index[At(row)] = used;
        m_shown.value[At(row)] = value;
        // The new value is checked against the lists beside the file, or
        // against the pasted digest that asked for it.
        m_doubts[At(row)].reset();
        std::optional<DigestVerdict> verdict = ListVerdict(row);
        const DigestKind kind{row, used};
        if (m_paste && m_paste->kind == kind) {
            m_doubts[At(row)].reset();
            verdict = PasteVerdict(value, kind, m_paste->hex);
            if (verdict && !verdict->match)
                NoteDoubt(row, m_paste->hex, m_paste->candidates, {}, false, std::nullopt);
        }
        m_shown.verdicts[At(row)] = verdict;
        // Shown unless another algorithm was chosen meanwhile, which is
        // computed next.
        ShowRow(row);
    }
    m_paste.reset();
    Continue();
}

void FileWork::Continue() {
    // What arrived meanwhile: any row whose algorithm was changed after its
    // digest had been computed.
    if (!m_shutDown && m_state.bBusy) {
        bool started = false;
        // A mismatch that may be another algorithm's match is settled first:
        // its row shows no mark until then.
        for (const HashRow row : kChoosableRows)
            if (!started && !m_state.bStrMode && m_doubts[At(row)] &&
                m_shown.index[At(row)] == Current(row)) {
                StartCandidates(row);
                started = true;
            }
        for (const HashRow row : kChoosableRows)
            if (!started && !m_state.bStrMode && !m_shown.path.empty() &&
                m_shown.index[At(row)] != Current(row)) {
                StartRecompute(row);
                started = true;
            }
        if (started)
            return;
    }
    End();
}

void FileWork::StartCandidates(HashRow row) {
    const Doubt& doubt = *m_doubts[At(row)];
    const DigestKind tried{row, m_shown.index[At(row)]};
    FilePassPlan plan;
    plan.path = m_shown.path;
    m_candidateKinds.clear();
    for (const DigestKind kind : doubt.candidates)
        if (kind != tried && m_candidateKinds.size() < kMaxFilePasses) {
            plan.algorithms[m_candidateKinds.size()] = &SelectDigest(kind.row, kind.index);
            m_candidateKinds.push_back(kind);
        }
    m_kind = Kind::Candidates;
    m_candidateRow = row;
    m_candidateShare = 0;
    m_recomputeGeneration = m_generation;
    const unsigned stops = m_stops;
    m_events.RunBegan(FileRunKind::OtherAlgorithms);
    m_events.PassBegan(row, *plan.algorithms[0]);
    if (StoppedSince(stops))
        return;
    m_candidates = std::make_unique<FilePassRunner>(m_wake);
    m_candidates->Start(plan);
    // A start that failed has ended every pass; the answer comes as usual.
    m_wake();
}

void FileWork::CandidatesFinished() {
    const unsigned stops = m_stops;
    const std::unique_ptr<FilePassRunner> runner = std::move(m_candidates);
    const HashRow row = m_candidateRow;
    const FileReadFailure failure = runner->Failure();
    m_events.PassEnded(row, failure.kind == FileReadFailure::Kind::None);
    m_events.RunEnded(FileRunKind::OtherAlgorithms, OutcomeOf(failure));
    if (StoppedSince(stops))
        return;
    std::optional<Doubt> doubt = std::move(m_doubts[At(row)]);
    m_doubts[At(row)].reset();
    if (m_shutDown || m_state.bStrMode || m_recomputeGeneration != m_generation || !doubt)
        return Continue();
    std::optional<DigestVerdict> verdict;
    if (failure.kind == FileReadFailure::Kind::None) {
        verdict = DigestVerdict{false, doubt->listName, doubt->disputed, doubt->candidates};
        for (std::size_t slot = 0; slot < m_candidateKinds.size(); ++slot) {
            const std::string value = runner->Result(slot);
            if (!SameDigest(value, doubt->hex))
                continue;
            // The digest is of this algorithm: the row shows it for this file.
            const DigestKind kind = m_candidateKinds[slot];
            ShowForFile(row, kind.index);
            m_shown.index[At(row)] = kind.index;
            m_shown.value[At(row)] = value;
            verdict = DigestVerdict{true, doubt->listName, doubt->disputed, {}};
            if (doubt->listed) {
                m_shown.listed[*doubt->listed].candidates = {kind};
                m_shown.listed[*doubt->listed].kind = kind;
            }
            break;
        }
        if (!verdict->match && doubt->listed)
            m_shown.listed[*doubt->listed].noneMatched = true;
    }
    // A read that failed answers nothing: no mark rather than a guess.
    m_shown.verdicts[At(row)] = verdict;
    ShowRow(row);
    Continue();
}

void FileWork::DropCandidates() {
    // Its passes stop; the destructor joins them.
    m_candidates.reset();
}

void FileWork::End() {
    m_state.bBusy = false;
}
