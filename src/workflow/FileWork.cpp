#include "workflow/FileWork.h"

#include "engines/IProgressDisplay.h"
#include "platform/FileReader.h"
#include "platform/mod_Main.h"
#include "workflow/IFileView.h"
#include "workflow/PastedDigest.h"

namespace {

// A value that is no digest of the kind ("None", the empty text) is not
// checked: there is nothing to agree or disagree with.
bool IsDigestOf(const std::string& value, DigestKind kind) {
    return value.size() == DigestKindHexLength(kind);
}

std::optional<DigestVerdict> PasteVerdict(const std::string& value, DigestKind kind,
                                          const std::string& hex) {
    if (!IsDigestOf(value, kind))
        return std::nullopt;
    return DigestVerdict{SameDigest(value, hex), std::string(), false};
}

} // namespace

FileWork::FileWork(AppState& state, IFileView& view, IProgressDisplay& progress,
                   std::function<void()> wake)
    : m_state(state), m_view(view), m_progress(progress), m_wake(std::move(wake)) {}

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

bool FileWork::Submit(const std::string& path) {
    if (m_shutDown || !FileExists(path))
        return false;
    if (m_state.bBusy) {
        m_waiting = path;
        return true;
    }
    m_state.bBusy = true;
    StartFlow(path);
    return true;
}

void FileWork::AlgorithmChosen(bool bMD) {
    if (m_shutDown || m_state.bStrMode || m_shown.path.empty())
        return;
    if (m_state.bBusy) {
        // Recomputed when the work under way ends; until then the row keeps
        // no value of the algorithm it no longer names.
        ShowRow(bMD);
        return;
    }
    m_state.bBusy = true;
    StartRecompute(bMD);
}

bool FileWork::VerifyPasted(std::string_view text) {
    if (m_shutDown || m_state.bBusy || m_state.bStrMode || m_shown.path.empty())
        return false;
    const std::optional<PastedDigest> pasted = ParsePastedDigest(text);
    if (!pasted)
        return false;
    const DigestKind kind = PastedDigestKind(*pasted, m_shown.md, m_shown.sha);
    const std::int32_t shownIndex = kind.row == HashRow::MD    ? m_shown.md
                                    : kind.row == HashRow::SHA ? m_shown.sha
                                                               : 0;
    if (kind.index == shownIndex) {
        const std::string& value = kind.row == HashRow::MD    ? m_shown.mdValue
                                   : kind.row == HashRow::SHA ? m_shown.shaValue
                                                              : m_shown.crcValue;
        m_shown.verdicts[static_cast<std::size_t>(kind.row)] =
            PasteVerdict(value, kind, pasted->hex);
        ShowMark(kind.row);
        return true;
    }
    // The row takes the digest's algorithm as a menu choice would, and the
    // verdict waits for the value computed with it.
    const bool bMD = kind.row == HashRow::MD;
    m_view.ShowAlgorithm(bMD, kind.index);
    m_paste = PendingPaste{bMD, kind.index, pasted->hex};
    m_state.bBusy = true;
    StartRecompute(bMD);
    return true;
}

bool FileWork::Cancel() {
    if (m_shutDown || !m_state.bBusy)
        return false;
    m_waiting.reset();
    m_paste.reset();
    const bool mdWaited = RowPending(true);
    const bool shaWaited = RowPending(false);
    DropJob();
    // A row chosen during the run goes back to the algorithm its kept digest
    // was computed with; a row emptied to wait for a value shows it again.
    if (!m_shown.path.empty() && !m_state.bStrMode) {
        if (m_shown.md >= 0 && m_shown.md != m_state.lngMDHashType)
            m_view.ShowAlgorithm(true, m_shown.md);
        if (m_shown.sha >= 0 && m_shown.sha != m_state.lngSHAHashType)
            m_view.ShowAlgorithm(false, m_shown.sha);
        if (mdWaited)
            ShowRow(true);
        if (shaWaited)
            ShowRow(false);
    }
    m_progress.Clear();
    m_progress.SetCaption("已取消");
    m_state.bBusy = false;
    return true;
}

void FileWork::Shutdown() {
    m_shutDown = true;
    m_waiting.reset();
    DropJob();
    m_state.bBusy = false;
}

void FileWork::FileViewCleared() {
    m_shown = Shown{};
    m_paste.reset();
    ++m_generation;
}

void FileWork::DropJob() {
    if (!m_job)
        return;
    m_job->Stop();
    // Inside one of its own calls it goes once that call has returned.
    if (m_jobCalls > 0)
        m_retired.push_back(std::move(m_job));
    m_job.reset();
}

void FileWork::StartJob(Kind kind, const FilePassPlan& plan) {
    m_kind = kind;
    m_jobFinished = false;
    FilePassReplay::Hooks hooks{
        [this] { return m_view.MDRowCaption(); },
        [this] { return m_state.lngSHAHashType; },
        // Called inside the job's Advance: the end is handled once it returns.
        [this] { m_jobFinished = true; },
    };
    m_job = std::make_unique<FilePassReplay>(m_progress, std::move(hooks), m_wake);
    InJob([&](FilePassReplay& job) { job.Start(plan); });
}

void FileWork::Advance() {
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
    if (m_state.bStrMode)
        m_view.ShowFilePage();
    // Read before the window is painted, so that a row that follows a list
    // is painted with its new name before the long work starts. A few
    // milliseconds even in a folder of ten thousand files.
    m_runListed = FindListedDigests(path);
    FollowListedAlgorithms();
    m_view.RepaintWindow();
    m_progress.Clear();
    if (m_shutDown || !m_state.bBusy)
        return;
    m_run = FileResults{};
    m_run.path = path;
    m_run.size = GetFileLength(path);
    m_run.createTime = GetCreateTime(path);
    m_run.modifyTime = GetModifyTime(path);

    // The MD pass takes the algorithm current now; the SHA pass the one
    // current when it begins, which the replay checks then.
    FilePassPlan plan;
    plan.path = path;
    plan.md = plan.sha = plan.crc = true;
    plan.mdIndex = m_state.lngMDHashType;
    plan.shaIndex = m_state.lngSHAHashType;
    StartJob(Kind::Flow, plan);
}

void FileWork::FlowFinished() {
    const std::unique_ptr<FilePassReplay> job = std::move(m_job);
    // "完成" only where the file was read whole: a value of "None" because
    // the file changed or could not be read is no success.
    const FileReadFailure failure = job->Failure();
    if (failure.kind == FileReadFailure::Kind::None)
        m_progress.SetCaption("完成");
    else
        m_progress.SetFailureCaption(failure);
    if (m_shutDown || !m_state.bBusy)
        return;
    // The results belong on the file page, also when the user went to the
    // text page while the file was read.
    if (m_state.bStrMode)
        m_view.ShowFilePage();
    m_run.md = job->Result(FilePass::MD);
    m_run.sha = job->Result(FilePass::SHA);
    m_run.crc = job->Result(FilePass::CRC);
    // A file whose size the kernel did not know is as long as what was read.
    // A size it did know stays as read before the passes, as designed.
    if (const std::optional<std::uint64_t> read = job->LengthRead();
        read && (m_run.size == 0 || FileReader::OnPseudoFileSystem(m_run.path)))
        m_run.size = static_cast<std::int64_t>(*read);
    m_shown = Shown{m_run.path,
                    job->IndexUsed(FilePass::MD),
                    job->IndexUsed(FilePass::SHA),
                    m_run.md,
                    m_run.sha,
                    m_run.crc,
                    std::move(m_runListed),
                    {}};
    m_runListed.clear();
    ++m_generation;
    // A row whose algorithm was chosen after its pass had begun is computed
    // again next; its value of the old algorithm is kept, not shown.
    FileResults shown = m_run;
    if (RowPending(true))
        shown.md.clear();
    if (RowPending(false))
        shown.sha.clear();
    m_view.ShowFileResults(shown);
    // Every row is answered, so no mark of the file shown before stays.
    for (const HashRow row : {HashRow::MD, HashRow::SHA, HashRow::CRC}) {
        m_shown.verdicts[static_cast<std::size_t>(row)] = ListVerdict(row);
        ShowMark(row);
    }
    Continue();
}

void FileWork::FollowListedAlgorithms() {
    for (const bool bMD : {true, false}) {
        const HashRow row = bMD ? HashRow::MD : HashRow::SHA;
        const std::int32_t current = bMD ? m_state.lngMDHashType : m_state.lngSHAHashType;
        // The row's own algorithm when a list gives it, else the first one
        // of the family that a list gives.
        const ListedDigest* listed = PickListedDigest(m_runListed, row, current);
        if (listed && listed->kind.index != current) {
            m_view.ShowAlgorithm(bMD, listed->kind.index);
            // No value of the file shown before stands under the new name.
            ShowRow(bMD);
        }
    }
}

std::optional<DigestVerdict> FileWork::ListVerdict(HashRow row) const {
    const DigestKind kind{row, row == HashRow::MD    ? m_shown.md
                               : row == HashRow::SHA ? m_shown.sha
                                                     : 0};
    const std::string& value = row == HashRow::MD    ? m_shown.mdValue
                               : row == HashRow::SHA ? m_shown.shaValue
                                                     : m_shown.crcValue;
    if (!IsDigestOf(value, kind))
        return std::nullopt;
    // A list of another algorithm of the row says nothing about this value.
    for (const ListedDigest& listed : m_shown.listed)
        if (listed.kind == kind)
            return DigestVerdict{SameDigest(value, listed.hex), listed.listName, listed.disputed};
    return std::nullopt;
}

bool FileWork::RowPending(bool bMD) const {
    if (bMD ? m_shown.md != m_state.lngMDHashType : m_shown.sha != m_state.lngSHAHashType)
        return true;
    return m_job && m_kind == Kind::Recompute && m_recomputeMD == bMD;
}

void FileWork::ShowMark(HashRow row) {
    const bool pending = row != HashRow::CRC && RowPending(row == HashRow::MD);
    m_view.ShowVerdict(row,
                       pending ? std::nullopt : m_shown.verdicts[static_cast<std::size_t>(row)]);
}

void FileWork::ShowRow(bool bMD) {
    // Only the file page shows the kept values; the text page shows its own.
    if (m_shown.path.empty() || m_state.bStrMode)
        return;
    m_view.ShowDigest(bMD, RowPending(bMD) ? std::string()
                           : bMD           ? m_shown.mdValue
                                           : m_shown.shaValue);
    ShowMark(bMD ? HashRow::MD : HashRow::SHA);
}

void FileWork::StartRecompute(bool bMD) {
    m_recomputeMD = bMD;
    m_recomputeGeneration = m_generation;
    // The row shows no value until the new one is there, not even one of the
    // same algorithm: the file may have changed since it was read.
    m_view.ShowDigest(bMD, std::string());
    m_view.ShowVerdict(bMD ? HashRow::MD : HashRow::SHA, std::nullopt);
    FilePassPlan plan;
    plan.path = m_shown.path;
    (bMD ? plan.md : plan.sha) = true;
    (bMD ? plan.mdIndex : plan.shaIndex) = bMD ? m_state.lngMDHashType : m_state.lngSHAHashType;
    StartJob(Kind::Recompute, plan);
}

void FileWork::RecomputeFinished() {
    const std::unique_ptr<FilePassReplay> job = std::move(m_job);
    const FilePass pass = m_recomputeMD ? FilePass::MD : FilePass::SHA;
    // The pass's own caption stays, as designed, unless the file gave no value.
    if (const FileReadFailure failure = job->Failure(); failure.kind != FileReadFailure::Kind::None)
        m_progress.SetFailureCaption(failure);
    // Written only where it still belongs: the same file on the file page.
    if (!m_state.bStrMode && m_recomputeGeneration == m_generation) {
        const std::string value = job->Result(pass);
        const std::int32_t used = job->IndexUsed(pass);
        (m_recomputeMD ? m_shown.md : m_shown.sha) = used;
        (m_recomputeMD ? m_shown.mdValue : m_shown.shaValue) = value;
        // The new value is checked against the lists beside the file, or
        // against the pasted digest that asked for it.
        const HashRow row = m_recomputeMD ? HashRow::MD : HashRow::SHA;
        std::optional<DigestVerdict> verdict = ListVerdict(row);
        if (m_paste && m_paste->bMD == m_recomputeMD && m_paste->index == used)
            verdict = PasteVerdict(value, {row, used}, m_paste->hex);
        m_shown.verdicts[static_cast<std::size_t>(row)] = verdict;
        // Shown unless another algorithm was chosen meanwhile, which is
        // computed next.
        ShowRow(m_recomputeMD);
    }
    m_paste.reset();
    Continue();
}

void FileWork::Continue() {
    // What arrived meanwhile: the latest file, then any row whose algorithm
    // was changed after its digest had been computed.
    while (!m_shutDown && m_state.bBusy) {
        if (m_waiting) {
            const std::string next = *m_waiting;
            m_waiting.reset();
            if (FileExists(next))
                return StartFlow(next);
        } else if (!m_state.bStrMode && !m_shown.path.empty() &&
                   m_shown.md != m_state.lngMDHashType) {
            return StartRecompute(true);
        } else if (!m_state.bStrMode && !m_shown.path.empty() &&
                   m_shown.sha != m_state.lngSHAHashType) {
            return StartRecompute(false);
        } else {
            break;
        }
    }
    End();
}

void FileWork::End() {
    m_state.bBusy = false;
}
