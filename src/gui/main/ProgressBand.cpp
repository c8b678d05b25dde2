#include "gui/main/ProgressBand.h"

#include "gui/list/SignatureText.h"
#include "workflow/ListSignature.h"

#include <QStringList>

#include "gui/toolkit/FormToolkit.h"
#include "gui/toolkit/ProgressBar.h"
#include "gui/toolkit/ReadFailureText.h"
#include "gui/toolkit/RunStateLabel.h"

#include "gui/toolkit/ReadSpeedText.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>

ProgressBand::ProgressBand(QWidget* form) : QObject(form) {
    m_bar = Place(new ProgressBar(form), QStringLiteral("picProgress"), tr("进度"),
                  TwipsRect(60, 3233, 5775, 195));
    m_bar->setFont(QApplication::font());
    m_status = Place(new QLabel(tr("完成"), form), QStringLiteral("lblProgress"), tr("完成"),
                     TwipsRect(5940, 3240, 360, 180));
    m_status->setFont(QApplication::font());
    m_state = new RunStateLabel(form);
    m_speedTick = new QTimer(this);
    m_speedTick->setInterval(kSpeedInterval);
    connect(m_speedTick, &QTimer::timeout, this, &ProgressBand::ShowSpeed);
}

void ProgressBand::Detach() {
    SetRunning(false);
    m_detached = true;
}

void ProgressBand::SetRunning(bool running) {
    if (running == m_running)
        return;
    m_running = running;
    // While a run goes on the bar says how to stop it, to the eye and to
    // assistive tools.
    m_bar->SetRunning(running);
    if (running)
        m_speedTick->start();
    else
        m_speedTick->stop();
    emit runningChanged(running);
}

// The tap sees each call once the band has made it, so what it does there
// (cancel, close the window) comes after the call, as an event would; what
// follows a call is made only while the run still goes on.

void ProgressBand::ShowStatus(const QString& status) {
    SetAutoSizeCaption(m_status, status);
    m_status->setAutoFillBackground(false);
    // A status wider than the room right of the bar moves left rather than
    // being cut at the window's edge.
    m_status->move(TwipsToPixels(5940), m_status->y());
    KeepInside(m_status);
    if (m_tap)
        m_tap->SetCaption(status.toStdString());
}

void ProgressBand::ClearBar() {
    m_bar->ClearBar();
    if (m_tap)
        m_tap->Clear();
}

void ProgressBand::RunBegan(FileRunKind kind) {
    if (m_detached)
        return;
    SetRunning(true);
    m_runClock.start();
    m_shareRead = 0;
    m_state->ShowRunning();
    // A whole file's run starts from an empty bar; a row computed again
    // begins with its pass.
    if (kind == FileRunKind::WholeFile)
        ClearBar();
}

void ProgressBand::PassBegan(HashRow row, const DigestAlgorithm& algorithm) {
    if (m_detached)
        return;
    // The design names the MD algorithm, but the SHA family only.
    const QString what = row == HashRow::SHA
                             ? QStringLiteral("SHA")
                             : QString::fromLatin1(algorithm.name.data(),
                                                   static_cast<qsizetype>(algorithm.name.size()));
    const QString caption = tr("计算%1").arg(what);
    if (m_running)
        m_bar->SetRunning(true, caption);
    ShowStatus(caption);
    if (!m_running)
        return;
    ClearBar();
    if (!m_running)
        return;
    m_bar->repaint();
    if (m_tap)
        m_tap->Repaint();
}

void ProgressBand::PassReached(HashRow row, double share) {
    if (m_detached)
        return;
    // The CRC pass draws up to half the bar.
    const double passEnd =
        row == HashRow::CRC ? m_bar->BarWidthTwips() * 0.5 : m_bar->BarWidthTwips();
    const double x = share * passEnd;
    m_shareRead = std::max(m_shareRead, share);
    m_bar->DrawBox(x);
    if (m_tap)
        m_tap->DrawBox(x);
    // Where the design let window events run. The window is in its event
    // loop while the passes run on workers, so nothing needs letting through
    // here; the tap still sees the point.
    if (m_running && m_tap)
        m_tap->Pump();
}

void ProgressBand::PassEnded(HashRow /*row*/, bool readWhole) {
    if (m_detached)
        return;
    if (!readWhole) {
        ClearBar();
        return;
    }
    m_bar->FillBar();
    if (m_tap)
        m_tap->FillProgress();
}

void ProgressBand::RunEnded(FileRunKind kind, const FileRunOutcome& outcome) {
    if (m_detached)
        return;
    SetRunning(false);
    switch (outcome.kind) {
    case FileRunOutcome::Kind::Done:
        m_state->ShowDone(1, m_runClock.isValid() ? m_runClock.elapsed() : 0);
        // A row computed again keeps its pass's caption, as designed; a
        // check with other algorithms ends the file's work.
        if (kind == FileRunKind::OneRow)
            break;
        if (outcome.listsSkipped)
            ShowStatus(tr("完成，未及读取校验清单"));
        else if (!outcome.uncheckedAlgorithm.empty())
            ShowReason(tr("完成，无法校验：不支持 %1")
                           .arg(QString::fromStdString(outcome.uncheckedAlgorithm)));
        else if (!outcome.signatures.empty())
            ShowReason(tr("完成，%1").arg(SignatureWords(outcome)));
        else
            ShowStatus(tr("完成"));
        break;
    case FileRunOutcome::Kind::Cancelled:
        m_state->ShowCancelled();
        ClearBar();
        ShowStatus(tr("已取消"));
        break;
    case FileRunOutcome::Kind::Changed:
        m_state->ShowChanged();
        ShowReason(ReadFailureText::Caption({FileReadFailure::Kind::Changed, 0}));
        break;
    case FileRunOutcome::Kind::Unreadable:
        m_state->ShowUnreadable(outcome.error);
        ShowReason(ReadFailureText::Caption({FileReadFailure::Kind::Unreadable, outcome.error}));
        break;
    }
}

void ProgressBand::ShowSpeed() {
    const std::int64_t size = m_size ? m_size() : -1;
    if (!m_running || size <= 0 || !m_runClock.isValid())
        return;
    const auto total = static_cast<std::uint64_t>(size);
    const auto done = static_cast<std::uint64_t>(m_shareRead * static_cast<double>(total));
    m_bar->SetSpeed(ReadSpeedText::SpeedAndTimeLeft(done, total, m_runClock.elapsed()));
}

QString ProgressBand::SignatureWords(const FileRunOutcome& outcome) {
    QStringList parts;
    for (const std::shared_ptr<const ListSignature>& signature : outcome.signatures)
        parts << SignatureText::Summary(*signature);
    return parts.join(tr("；"));
}

void ProgressBand::ShowReason(const QString& reason) {
    // Why a file gave no values is longer than any designed caption. The bar
    // is empty then, so the reason takes its place, from the bar's left edge,
    // over a background of its own instead of across the bar's frame.
    ShowStatus(reason);
    m_status->move(m_bar->x(), m_status->y());
    m_status->setAutoFillBackground(true);
    m_status->raise();
    KeepInside(m_status);
}
