#pragma once
#include "engines/FileRunEvents.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>

class ProgressBar;
class QLabel;
class QTimer;
class RunStateLabel;
class QWidget;

// Every call the progress band makes on screen, handed to a tap once it is
// made (tests): the status caption as shown, the bar cleared, repainted, a
// box, the fill, and the points where the design lets events run.
class IProgressTap {
public:
    virtual ~IProgressTap() = default;
    virtual void SetCaption(const std::string& shownUtf8) = 0;
    virtual void Clear() = 0;
    virtual void Repaint() = 0;
    virtual void DrawBox(double xTwips) = 0;
    virtual void FillProgress() = 0;
    virtual void Pump() = 0;
};

// The main window's progress band: the bar `picProgress` and the status
// caption `lblProgress` beside it. It turns the file runs' events into what
// the design shows: "计算MD5" and an empty bar when a pass begins, a box at
// each progress point (the CRC pass up to half the bar), the fill, "完成",
// "已取消" or why the file gave no values.
class ProgressBand : public QObject, public IFileRunEvents {
    Q_OBJECT
public:
    // Makes both controls on `form` at their designed places.
    explicit ProgressBand(QWidget* form);

    ProgressBar* Bar() const { return m_bar; }
    QLabel* Status() const { return m_status; }
    // The run's state for scripts, hidden ("done 1 MS", RunStateLabel).
    RunStateLabel* State() const { return m_state; }

    // Whether a file run is going on: from its beginning to its end or cancel.
    bool Running() const { return m_running; }
    // The window has closed: nothing is shown any more.
    void Detach();
    void SetTap(IProgressTap* tap) { m_tap = tap; }
    // The size of the file the run reads (-1 where unknown), asked while the
    // run goes on: the bar then tells the read's speed and time left.
    void SetSizeSource(std::function<std::int64_t()> size) { m_size = std::move(size); }
    // How often the speed is worded again while a run goes on, a stalled
    // read included.
    static constexpr int kSpeedInterval = 500; // ms

    void RunBegan(FileRunKind kind) override;
    void PassBegan(HashRow row, const DigestAlgorithm& algorithm) override;
    void PassReached(HashRow row, double share) override;
    void PassEnded(HashRow row, bool readWhole) override;
    void RunEnded(FileRunKind kind, const FileRunOutcome& outcome) override;

signals:
    void runningChanged(bool running);

private:
    void SetRunning(bool running);
    void ShowStatus(const QString& status);
    void ShowReason(const QString& reason);
    // "SHA256SUMS 签名有效（NAME）", each signature of the run once.
    static QString SignatureWords(const FileRunOutcome& outcome);
    void ClearBar();
    void ShowSpeed();

    ProgressBar* m_bar = nullptr;
    QLabel* m_status = nullptr;
    RunStateLabel* m_state = nullptr;
    QElapsedTimer m_runClock;
    std::function<std::int64_t()> m_size;
    QTimer* m_speedTick = nullptr;
    // The furthest share of the file a pass of this run has reached: the
    // passes share one read, none far ahead of the others.
    double m_shareRead = 0;
    IProgressTap* m_tap = nullptr;
    bool m_running = false;
    bool m_detached = false;
};
