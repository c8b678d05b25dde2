#include "workflow/FileWork.h"

#include "engines/IProgressDisplay.h"
#include "platform/mod_Main.h"
#include "workflow/IFileView.h"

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
    if (m_shutDown || m_state.bStrMode || m_shown.path.empty() || m_state.bBusy)
        return;
    m_state.bBusy = true;
    StartRecompute(bMD);
}

bool FileWork::Cancel() {
    if (m_shutDown || !m_state.bBusy)
        return false;
    m_waiting.reset();
    DropJob();
    // A row chosen during the run keeps no value of another algorithm: it
    // goes back to the one its shown digest was computed with.
    if (!m_shown.path.empty() && !m_state.bStrMode) {
        if (m_shown.md >= 0 && m_shown.md != m_state.lngMDHashType)
            m_view.ShowAlgorithm(true, m_shown.md);
        if (m_shown.sha >= 0 && m_shown.sha != m_state.lngSHAHashType)
            m_view.ShowAlgorithm(false, m_shown.sha);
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
    if (m_state.bStrMode)
        m_view.ShowFilePage();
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
    m_progress.SetCaption("完成");
    if (m_shutDown || !m_state.bBusy)
        return;
    // The results belong on the file page, also when the user went to the
    // text page while the file was read.
    if (m_state.bStrMode)
        m_view.ShowFilePage();
    m_run.md = job->Result(FilePass::MD);
    m_run.sha = job->Result(FilePass::SHA);
    m_run.crc = job->Result(FilePass::CRC);
    m_view.ShowFileResults(m_run);
    m_shown = Shown{m_run.path, job->IndexUsed(FilePass::MD), job->IndexUsed(FilePass::SHA)};
    ++m_generation;
    Continue();
}

void FileWork::StartRecompute(bool bMD) {
    m_recomputeMD = bMD;
    m_recomputeGeneration = m_generation;
    FilePassPlan plan;
    plan.path = m_shown.path;
    (bMD ? plan.md : plan.sha) = true;
    (bMD ? plan.mdIndex : plan.shaIndex) = bMD ? m_state.lngMDHashType : m_state.lngSHAHashType;
    StartJob(Kind::Recompute, plan);
}

void FileWork::RecomputeFinished() {
    const std::unique_ptr<FilePassReplay> job = std::move(m_job);
    const FilePass pass = m_recomputeMD ? FilePass::MD : FilePass::SHA;
    // Written only where it still belongs: the same file on the file page.
    if (!m_state.bStrMode && m_recomputeGeneration == m_generation) {
        m_view.ShowDigest(m_recomputeMD, job->Result(pass));
        (m_recomputeMD ? m_shown.md : m_shown.sha) = job->IndexUsed(pass);
    }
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
