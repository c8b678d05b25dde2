#pragma once
#include <QObject>

#include <atomic>

class QSocketNotifier;
class QTimer;

// Wakes the GUI thread from any thread: Wake() writes to an eventfd that a
// socket notifier watches, and `woken` is emitted on the GUI thread. No Qt
// object crosses threads, and the hand-over (a write and a read of one file
// descriptor) is one the thread sanitizer can follow. Several wakes before
// the GUI thread gets to them make one `woken`.
class WorkerWakeUp : public QObject {
    Q_OBJECT
public:
    explicit WorkerWakeUp(QObject* parent = nullptr);
    ~WorkerWakeUp() override;
    WorkerWakeUp(const WorkerWakeUp&) = delete;
    WorkerWakeUp& operator=(const WorkerWakeUp&) = delete;

    // Any thread, as long as this object lives.
    void Wake();

signals:
    void woken();

private:
    int m_fd = -1;
    // A wake written and not yet answered: the wakes until the answer need
    // not write again (a batch of small files wakes once per file).
    std::atomic<bool> m_pending{false};
    QSocketNotifier* m_notifier = nullptr;
    // Only where no eventfd could be made: a look every few milliseconds.
    QTimer* m_poll = nullptr;
};
