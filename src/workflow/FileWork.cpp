#include "workflow/FileWork.h"

#include "engines/FileRunEvents.h"
#include "platform/FileReader.h"
#include "platform/mod_Main.h"
#include "workflow/FileHeadStart.h"
#include "workflow/IFileView.h"
#include "workflow/PastedDigest.h"
#include "workflow/SignatureWait.h"

#include <algorithm>
#include <utility>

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
    return DigestVerdict{SameDigest(value, hex), std::string(), false, {}, std::nullopt};
}

// A list's signature as a verdict carries it. One not checked yet (its
// thread could not start) is no good signature: it is said as unknown.
std::optional<ListSignature> SignatureNow(const std::shared_ptr<ListSignatureCheck>& check) {
    if (!check)
        return std::nullopt;
    if (std::optional<ListSignature> known = check->Known())
        return known;
    ListSignature unknown;
    unknown.listName = check->Path().substr(check->Path().rfind('/') + 1);
    return unknown;
}

// Each list's signature once, in the order the lists gave the digests.
std::vector<std::shared_ptr<ListSignatureCheck>>
SignaturesOf(const std::vector<ListedDigest>& listed) {
    std::vector<std::shared_ptr<ListSignatureCheck>> checks;
    for (const ListedDigest& digest : listed)
        if (digest.signature &&
            std::find(checks.begin(), checks.end(), digest.signature) == checks.end())
            checks.push_back(digest.signature);
    return checks;
}

FileRunOutcome OutcomeOf(const FileReadFailure& failure) {
    switch (failure.kind) {
    case FileReadFailure::Kind::None:
        break;
    case FileReadFailure::Kind::Changed:
        return {FileRunOutcome::Kind::Changed, 0, false, {}, {}};
    case FileReadFailure::Kind::Unreadable:
        return {FileRunOutcome::Kind::Unreadable, failure.error, false, {}, {}};
    }
    return {};
}

} // namespace

FileWork::FileWork(const AppState& settings, const WindowState& window, IFileView& view,
                   IFileRunEvents& events, std::function<void()> wake,
                   ListLookup::Finder listFinder, FileFactsLookup::Looker fileLooker)
    : m_settings(settings), m_window(window), m_view(view), m_events(events),
      m_wake(std::move(wake)), m_listFinder(std::move(listFinder)),
      m_fileLooker(std::move(fileLooker)) {}

FileWork::~FileWork() {
    // The workers are stopped and joined before anything they report to goes.
    m_shutDown = true;
    Enter(Idle{});
    m_headStart.reset();
}

void FileWork::Enter(Phase next) {
    // The work left is told to stop; a job inside one of its own calls goes
    // once that call has returned (Advance holds it).
    if (auto* passes = std::get_if<Passes>(&m_phase); passes && passes->job)
        passes->job->Stop();
    if (auto* recompute = std::get_if<Recompute>(&m_phase); recompute && recompute->job)
        recompute->job->Stop();
    ++m_serial;
    // A lookup, a head start and a candidates' runner stop as they go.
    m_phase = std::move(next);
}

FileRunKind FileWork::RunKind() const {
    if (std::holds_alternative<Recompute>(m_phase))
        return FileRunKind::OneRow;
    if (std::holds_alternative<Candidates>(m_phase))
        return FileRunKind::OtherAlgorithms;
    return FileRunKind::WholeFile;
}

std::int32_t FileWork::Setting(HashRow row) const {
    return SettingIndex(m_settings, row);
}

std::int32_t FileWork::Current(HashRow row) const {
    if (const std::optional<std::int32_t>& chosen = m_fileChoice[At(row)])
        return *chosen;
    return Setting(row);
}

std::int64_t FileWork::RunSize() const {
    if (const Passes* passes = std::get_if<Passes>(&m_phase))
        return passes->run.size;
    return m_shown.facts.size;
}

std::string FileWork::ShownValue(HashRow row) const {
    if (m_shown.facts.path.empty() || RowPending(row))
        return std::string();
    return m_shown.value[At(row)];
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
    if (Busy() && !StopForNewFile())
        return true; // a receiver of the old run's end acted: its word stands
    StartFlow(path);
    return true;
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
    Enter(Idle{});
    DropDoubts();
    const unsigned serial = m_serial;
    // A run still looking for its lists has reported nothing yet.
    if (m_events.RunOpen())
        m_events.RunEnded(kind, {FileRunOutcome::Kind::Cancelled, 0, false, {}, {}});
    return Still(serial);
}

void FileWork::AlgorithmChosen(HashRow row) {
    // The user's own choice, now the setting, replaces the file's; a cancel
    // brings the file's back.
    if (m_fileChoice[At(row)])
        m_replacedChoice[At(row)] = m_fileChoice[At(row)];
    m_fileChoice[At(row)].reset();
    if (m_shutDown || !FileShown() || row == HashRow::CRC)
        return;
    if (Busy()) {
        // Recomputed when the work under way ends; until then the row keeps
        // no value of the algorithm it no longer names.
        ShowRow(row);
        return;
    }
    StartRecompute(row);
}

bool FileWork::VerifyPasted(std::string_view text) {
    if (m_shutDown || Busy() || !FileShown())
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
        if (m_doubts[At(kind.row)])
            StartCandidates(kind.row);
        return true;
    }
    // The row takes the digest's algorithm for this file, and the verdict
    // waits for the value computed with it.
    ShowForFile(kind.row, kind.index);
    m_paste = PendingPaste{kind, pasted->hex, pasted->candidates};
    StartRecompute(kind.row);
    return true;
}

bool FileWork::Cancel() {
    if (m_shutDown || !Busy())
        return false;
    m_paste.reset();
    const bool mdWaited = RowPending(HashRow::MD);
    const bool shaWaited = RowPending(HashRow::SHA);
    const FileRunKind kind = RunKind();
    Enter(Idle{});
    DropDoubts();
    if (FileShown()) {
        TakeBackChoices();
        // A row emptied to wait for a value shows it again.
        if (mdWaited)
            ShowRow(HashRow::MD);
        if (shaWaited)
            ShowRow(HashRow::SHA);
    }
    m_replacedChoice = {};
    m_events.RunEnded(kind, {FileRunOutcome::Kind::Cancelled, 0, false, {}, {}});
    return true;
}

void FileWork::TakeBackChoices() {
    // A row chosen during the run goes back to the algorithm its kept digest
    // was computed with.
    for (const HashRow row : kChoosableRows) {
        const std::int32_t kept = m_shown.index[At(row)];
        if (kept < 0 || kept == Current(row))
            continue;
        // Shown for this file by a list or paste, it is so again and the
        // user's choice stays the setting; else the choice is taken back.
        if (m_replacedChoice[At(row)] == kept) {
            m_fileChoice[At(row)] = kept;
        } else {
            m_fileChoice[At(row)].reset();
            m_view.RestoreSetting(row, kept);
        }
        m_view.ShowAlgorithm(row, kept);
    }
}

void FileWork::Shutdown() {
    m_shutDown = true;
    Enter(Idle{});
}

void FileWork::ForgetShown() {
    m_shown = Shown{};
    m_paste.reset();
    m_doubts = {};
    DropFileChoices();
    ++m_generation;
}

void FileWork::BringFilePage() {
    m_view.ShowFilePage();
    ForgetShown();
}

void FileWork::GiveHeadStart(std::unique_ptr<FileHeadStart> headStart) {
    m_headStart = std::move(headStart);
}

std::shared_ptr<FilePassReplay> FileWork::MakeJob() {
    // The finished job is seen by Advance, once its own call has returned.
    FilePassReplay::Hooks hooks{[this] { return Current(HashRow::SHA); }, [] {}};
    return std::make_shared<FilePassReplay>(m_events, std::move(hooks), m_wake);
}

void FileWork::Advance() {
    if (auto* reading = std::get_if<ReadingLists>(&m_phase)) {
        if (reading->lookup->Ready() || reading->lookup->TimedOut())
            ListsFound();
        return;
    }
    if (auto* candidates = std::get_if<Candidates>(&m_phase))
        return AdvanceCandidates(*candidates);
    if (auto* awaiting = std::get_if<AwaitingSignatures>(&m_phase)) {
        if (awaiting->signing->Ready())
            SignaturesKnown();
        return;
    }
    std::shared_ptr<FilePassReplay> job;
    if (const auto* passes = std::get_if<Passes>(&m_phase)) {
        if (passes->facts) {
            if (passes->facts->Facts())
                FactsFound();
            return;
        }
        job = passes->job;
    } else if (const auto* recompute = std::get_if<Recompute>(&m_phase))
        job = recompute->job;
    if (!job)
        return;
    // Held here: an event's receiver may stop the work inside the call.
    const unsigned serial = m_serial;
    job->Advance();
    if (!Still(serial) || !job->Finished())
        return;
    if (std::holds_alternative<Passes>(m_phase))
        FlowFinished();
    else
        RecomputeFinished();
}

void FileWork::AdvanceCandidates(Candidates& candidates) {
    if (!candidates.runner)
        return;
    // The slowest candidate sets the pace the bar shows.
    const FilePassRunner& runner = *candidates.runner;
    bool ended = true;
    std::uint64_t least = runner.Length();
    for (std::size_t slot = 0; slot < candidates.kinds.size(); ++slot) {
        ended = ended && runner.Ended(slot);
        least = std::min(least, runner.Done(slot));
    }
    if (ended)
        return CandidatesFinished(candidates);
    if (runner.Length() == 0)
        return;
    const double share = static_cast<double>(least) / static_cast<double>(runner.Length());
    if (share >= candidates.share + 0.01) {
        candidates.share = share;
        m_events.PassReached(candidates.row, share);
    }
}

void FileWork::StartFlow(const std::string& path) {
    m_paste.reset();
    m_doubts = {};
    if (m_window.bStrMode)
        BringFilePage();
    // A new file shows the user's own algorithms unless its lists say otherwise.
    DropFileChoices();
    // Read before the window is painted, so that a row that follows a list
    // is painted with its new name before the long work starts: a few
    // milliseconds even in a folder of ten thousand files, but off this
    // thread, so that a stalled folder cannot freeze the window.
    Enter(ReadingLists{std::make_unique<ListLookup>(path, m_wake, kListBudget, m_listFinder), path,
                       std::move(m_headStart)});
    // A lookup that could not start has timed out already.
    m_wake();
}

void FileWork::ListsFound() {
    ReadingLists& reading = std::get<ReadingLists>(m_phase);
    const std::string path = reading.path;
    std::unique_ptr<FileHeadStart> headStart = std::move(reading.headStart);
    Passes passes;
    passes.listsSkipped = !reading.lookup->Ready();
    passes.listed = passes.listsSkipped ? std::vector<ListedDigest>() : reading.lookup->Take();
    // The signatures are checked beside the passes; only the verdicts wait.
    passes.signing = std::make_shared<SignatureWait>(SignaturesOf(passes.listed), path, m_wake);
    FollowListedAlgorithms(passes.listed);
    Enter(std::move(passes));
    const unsigned serial = m_serial;
    m_view.RepaintWindow();
    m_events.RunBegan(FileRunKind::WholeFile);
    if (!Still(serial))
        return;
    // Looked at as the run begins and before its passes, as designed, but
    // off this thread: a file on a stalled mount holds up its run, never
    // the window (Esc or another file stops it meanwhile).
    Passes& started = std::get<Passes>(m_phase);
    started.run.path = path;
    started.headStart = std::move(headStart);
    started.facts = std::make_unique<FileFactsLookup>(path, m_wake, m_fileLooker);
}

void FileWork::FactsFound() {
    Passes& passes = std::get<Passes>(m_phase);
    const FileFacts facts = *passes.facts->Facts();
    passes.facts.reset();
    FileResults& run = passes.run;
    const std::string path = run.path;
    run.size = facts.size;
    const auto words = [](const std::optional<struct timespec>& time) {
        return time ? FormatFileTime(*time) : std::string("None");
    };
    run.createTime = words(facts.created);
    run.modifyTime = words(facts.modified);
    std::unique_ptr<FileHeadStart> headStart = std::move(passes.headStart);

    // The MD pass takes the algorithm current now; the SHA pass the one
    // current when it begins, which the replay checks then.
    FilePassPlan plan;
    plan.path = path;
    for (const HashRow row : kRows)
        plan[row] = &SelectDigest(row, Current(row));
    // Passes started before the window existed are this run's when they
    // compute what it plans; only the first file has them.
    std::unique_ptr<FilePassRunner> running;
    if (headStart)
        running = headStart->Take(plan);
    headStart.reset();
    const std::shared_ptr<FilePassReplay> job = MakeJob();
    std::get<Passes>(m_phase).job = job;
    job->Start(plan, std::move(running));
}

void FileWork::FlowFinished() {
    Passes& passes = std::get<Passes>(m_phase);
    // Out of the phase: a look that comes in while its end is shown finds
    // nothing more to report.
    const std::shared_ptr<FilePassReplay> job = std::move(passes.job);
    FileResults run = std::move(passes.run);
    std::vector<ListedDigest> listed = std::move(passes.listed);
    // Done only where the file was read whole: a value of "None" because
    // the file changed or could not be read is no success.
    FileRunOutcome outcome = OutcomeOf(job->Failure());
    outcome.listsSkipped = passes.listsSkipped;
    if (outcome.kind == FileRunOutcome::Kind::Done)
        outcome.uncheckedAlgorithm = UncheckableAlgorithm(listed);
    std::shared_ptr<SignatureWait> signing = std::move(passes.signing);
    if (signing && !signing->Ready()) {
        // The values are not held up by a signature check still under way:
        // they are shown now, and the run ends with the verdicts once the
        // signatures are known (SignaturesKnown).
        if (m_window.bStrMode)
            BringFilePage();
        ShowFlowValues(*job, std::move(run), std::move(listed));
        for (const HashRow row : kRows)
            m_view.ShowVerdict(row, std::nullopt);
        Enter(AwaitingSignatures{std::move(signing), std::move(outcome)});
        return;
    }
    outcome.signatures = RunSignatures(listed, signing.get());
    const unsigned serial = m_serial;
    m_events.RunEnded(FileRunKind::WholeFile, outcome);
    if (!Still(serial))
        return;
    // The results belong on the file page, also when the user went to the
    // text page while the file was read.
    if (m_window.bStrMode)
        BringFilePage();
    ShowFlowValues(*job, std::move(run), std::move(listed));
    ShowFlowVerdicts();
    Continue();
}

void FileWork::SignaturesKnown() {
    AwaitingSignatures& awaiting = std::get<AwaitingSignatures>(m_phase);
    FileRunOutcome outcome = std::move(awaiting.outcome);
    outcome.signatures = RunSignatures(m_shown.listed, awaiting.signing.get());
    Enter(Idle{});
    const unsigned serial = m_serial;
    m_events.RunEnded(FileRunKind::WholeFile, outcome);
    if (!Still(serial))
        return;
    ShowFlowVerdicts();
    Continue();
}

std::vector<std::shared_ptr<const ListSignature>>
FileWork::RunSignatures(const std::vector<ListedDigest>& listed, const SignatureWait* signing) {
    std::vector<std::shared_ptr<const ListSignature>> said;
    for (const std::shared_ptr<ListSignatureCheck>& check : SignaturesOf(listed))
        said.push_back(std::make_shared<const ListSignature>(*SignatureNow(check)));
    if (signing)
        if (std::optional<ListSignature> own = signing->FileSignature())
            said.push_back(std::make_shared<const ListSignature>(std::move(*own)));
    return said;
}

void FileWork::ShowFlowValues(const FilePassReplay& job, FileResults run,
                              std::vector<ListedDigest> listed) {
    run.md = job.Result(HashRow::MD);
    run.sha = job.Result(HashRow::SHA);
    run.crc = job.Result(HashRow::CRC);
    // A file whose size the kernel did not know is as long as what was read.
    // A size it did know stays as read before the passes, as designed.
    if (const std::optional<std::uint64_t> read = job.LengthRead();
        read && (run.size == 0 || FileReader::OnPseudoFileSystem(run.path)))
        run.size = static_cast<std::int64_t>(*read);
    m_shown = Shown{};
    m_shown.facts = run;
    for (const HashRow row : kRows) {
        m_shown.index[At(row)] = job.IndexUsed(row);
        m_shown.value[At(row)] = job.Result(row);
    }
    m_shown.listed = std::move(listed);
    if (job.Failure().kind == FileReadFailure::Kind::None)
        m_shown.version = job.Version();
    ++m_generation;
    // A row whose algorithm was chosen after its pass had begun is computed
    // again next; its value of the old algorithm is kept, not shown.
    FileResults shown = run;
    if (RowPending(HashRow::MD))
        shown.md.clear();
    if (RowPending(HashRow::SHA))
        shown.sha.clear();
    m_view.ShowFileResults(shown);
}

void FileWork::ShowFlowVerdicts() {
    // Every row is answered, so no mark of the file shown before stays.
    for (const HashRow row : kRows) {
        m_shown.verdicts[At(row)] = ListVerdict(row);
        ShowMark(row);
    }
}

void FileWork::FollowListedAlgorithms(const std::vector<ListedDigest>& listed) {
    for (const HashRow row : kChoosableRows) {
        // The row's own algorithm when a list gives it, else the first one
        // of the row that a list gives.
        const ListedDigest* pick = PickListedDigest(listed, row, Current(row));
        if (pick && pick->kind.index != Current(row)) {
            ShowForFile(row, pick->kind.index);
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
    // Nothing a list with a bad signature says counts: no match from it, and
    // no other algorithm tried for its value.
    std::optional<ListSignature> signature = SignatureNow(listed.signature);
    if (signature && signature->Discredits())
        return DigestVerdict{false, listed.listName, false, {}, std::move(signature)};
    // Where the lists disagree, a match with any of their values is said with
    // the dispute, never as a plain match.
    const bool matchesOther =
        std::any_of(listed.otherValues.begin(), listed.otherValues.end(),
                    [&value](const std::string& other) { return SameDigest(value, other); });
    DigestVerdict verdict{SameDigest(value, listed.hex) || matchesOther,
                          listed.listName,
                          listed.disputed,
                          {},
                          std::move(signature)};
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
    const auto* recompute = std::get_if<Recompute>(&m_phase);
    return recompute && recompute->row == row && !recompute->ended;
}

void FileWork::ShowMark(HashRow row) {
    // No mark while the value is not there yet, nor while a mismatch may
    // still be another algorithm's match.
    const bool waits = RowPending(row) || m_doubts[At(row)];
    m_view.ShowVerdict(row, waits ? std::nullopt : m_shown.verdicts[At(row)]);
}

void FileWork::ShowRow(HashRow row) {
    // Only the file page shows the kept values; the text page shows its own.
    if (!FileShown())
        return;
    m_view.ShowDigest(row, ShownValue(row));
    ShowMark(row);
}

void FileWork::StartRecompute(HashRow row) {
    Enter(Recompute{nullptr, row, m_generation, false});
    // The row shows no value until the new one is there, not even one of the
    // same algorithm: the file may have changed since it was read.
    m_view.ShowDigest(row, std::string());
    m_view.ShowVerdict(row, std::nullopt);
    const unsigned serial = m_serial;
    m_events.RunBegan(FileRunKind::OneRow);
    if (!Still(serial))
        return;
    FilePassPlan plan;
    plan.path = m_shown.facts.path;
    // A value of another version of the file does not join those shown.
    plan.expected = m_shown.version;
    plan[row] = &SelectDigest(row, Current(row));
    const std::shared_ptr<FilePassReplay> job = MakeJob();
    std::get<Recompute>(m_phase).job = job;
    job->Start(plan);
}

void FileWork::RecomputeFinished() {
    Recompute& recompute = std::get<Recompute>(m_phase);
    const std::shared_ptr<FilePassReplay> job = std::move(recompute.job);
    recompute.ended = true;
    const HashRow row = recompute.row;
    const bool samePage = recompute.generation == m_generation;
    const unsigned serial = m_serial;
    m_events.RunEnded(FileRunKind::OneRow, OutcomeOf(job->Failure()));
    // Another file arrived, or the work was stopped, while the end was shown.
    if (!Still(serial))
        return;
    // Written only where it still belongs: the same file on the file page.
    if (!m_window.bStrMode && samePage)
        TakeRecomputed(row, *job);
    m_paste.reset();
    Continue();
}

void FileWork::TakeRecomputed(HashRow row, const FilePassReplay& job) {
    const std::string value = job.Result(row);
    const std::int32_t used = job.IndexUsed(row);
    m_shown.index[At(row)] = used;
    m_shown.value[At(row)] = value;
    if (!m_shown.version && job.Failure().kind == FileReadFailure::Kind::None)
        m_shown.version = job.Version();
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

void FileWork::Continue() {
    // What arrived meanwhile: a mismatch that may be another algorithm's
    // match is settled first (its row shows no mark until then), then any
    // row whose algorithm was changed after its digest had been computed.
    if (!m_shutDown && !m_window.bStrMode) {
        for (const HashRow row : kChoosableRows)
            if (m_doubts[At(row)] && m_shown.index[At(row)] == Current(row))
                return StartCandidates(row);
        for (const HashRow row : kChoosableRows)
            if (!m_shown.facts.path.empty() && m_shown.index[At(row)] != Current(row))
                return StartRecompute(row);
    }
    Enter(Idle{});
}

void FileWork::StartCandidates(HashRow row) {
    const Doubt& doubt = *m_doubts[At(row)];
    const DigestKind tried{row, m_shown.index[At(row)]};
    Candidates candidates;
    candidates.plan.path = m_shown.facts.path;
    // Only the version whose value was doubted can settle the doubt.
    candidates.plan.expected = m_shown.version;
    for (const DigestKind kind : doubt.candidates)
        if (kind != tried && candidates.kinds.size() < kMaxFilePasses) {
            candidates.plan.algorithms[candidates.kinds.size()] =
                &SelectDigest(kind.row, kind.index);
            candidates.kinds.push_back(kind);
        }
    candidates.row = row;
    candidates.generation = m_generation;
    const DigestAlgorithm& first = *candidates.plan.algorithms[0];
    Enter(std::move(candidates));
    const unsigned serial = m_serial;
    m_events.RunBegan(FileRunKind::OtherAlgorithms);
    m_events.PassBegan(row, first);
    if (!Still(serial))
        return;
    Candidates& started = std::get<Candidates>(m_phase);
    started.runner = std::make_unique<FilePassRunner>(m_wake);
    started.runner->Start(started.plan);
    // A start that failed has ended every pass; the answer comes as usual.
    m_wake();
}

void FileWork::CandidatesFinished(Candidates& candidates) {
    // Its passes have ended; the runner goes with this call.
    const std::unique_ptr<FilePassRunner> runner = std::move(candidates.runner);
    const std::vector<DigestKind> kinds = std::move(candidates.kinds);
    const HashRow row = candidates.row;
    const bool samePage = candidates.generation == m_generation;
    const FileReadFailure failure = runner->Failure();
    const unsigned serial = m_serial;
    m_events.PassEnded(row, failure.kind == FileReadFailure::Kind::None);
    m_events.RunEnded(FileRunKind::OtherAlgorithms, OutcomeOf(failure));
    if (!Still(serial))
        return;
    std::optional<Doubt> doubt = std::move(m_doubts[At(row)]);
    m_doubts[At(row)].reset();
    if (m_window.bStrMode || !samePage || !doubt)
        return Continue();
    // The file is no longer the version of the value doubted: its value is
    // no value of the file as it is, and nothing settles the doubt.
    if (failure.kind == FileReadFailure::Kind::Changed)
        m_shown.value[At(row)] = "None";
    // A read that failed answers nothing: no mark rather than a guess.
    m_shown.verdicts[At(row)] = failure.kind == FileReadFailure::Kind::None
                                    ? SettleDoubt(row, *doubt, *runner, kinds)
                                    : std::nullopt;
    ShowRow(row);
    Continue();
}

std::optional<DigestVerdict> FileWork::SettleDoubt(HashRow row, const Doubt& doubt,
                                                   const FilePassRunner& runner,
                                                   const std::vector<DigestKind>& kinds) {
    for (std::size_t slot = 0; slot < kinds.size(); ++slot) {
        const std::string value = runner.Result(slot);
        if (!SameDigest(value, doubt.hex))
            continue;
        // The digest is of this algorithm: the row shows it for this file.
        const DigestKind kind = kinds[slot];
        ShowForFile(row, kind.index);
        m_shown.index[At(row)] = kind.index;
        m_shown.value[At(row)] = value;
        if (doubt.listed) {
            m_shown.listed[*doubt.listed].candidates = {kind};
            m_shown.listed[*doubt.listed].kind = kind;
        }
        return DigestVerdict{true, doubt.listName, doubt.disputed, {}, SignatureOfDoubt(doubt)};
    }
    if (doubt.listed)
        m_shown.listed[*doubt.listed].noneMatched = true;
    return DigestVerdict{false, doubt.listName, doubt.disputed, doubt.candidates,
                         SignatureOfDoubt(doubt)};
}

std::optional<ListSignature> FileWork::SignatureOfDoubt(const Doubt& doubt) const {
    if (!doubt.listed)
        return std::nullopt;
    return SignatureNow(m_shown.listed[*doubt.listed].signature);
}
