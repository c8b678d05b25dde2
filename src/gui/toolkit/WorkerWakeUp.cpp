#include "gui/toolkit/WorkerWakeUp.h"

#include <QSocketNotifier>
#include <QTimer>

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

WorkerWakeUp::WorkerWakeUp(QObject* parent) : QObject(parent) {
    m_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_fd >= 0) {
        m_notifier = new QSocketNotifier(static_cast<qintptr>(m_fd), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            // Reading resets the count: the wakes so far are all answered.
            // Cleared after the read, never before: a wake written between
            // the two would be read here and leave the flag set with nothing
            // left to read, and no wake would ever write again. A wake that
            // found the flag still set is answered by the signal below.
            std::uint64_t count = 0;
            const bool written =
                read(m_fd, &count, sizeof count) == static_cast<ssize_t>(sizeof count);
            m_pending.store(false);
            if (written)
                emit woken();
        });
    } else {
        m_poll = new QTimer(this);
        m_poll->setInterval(10);
        connect(m_poll, &QTimer::timeout, this, &WorkerWakeUp::woken);
        m_poll->start();
    }
}

WorkerWakeUp::~WorkerWakeUp() {
    // The notifier goes before the descriptor it watches.
    delete m_notifier;
    if (m_fd >= 0)
        close(m_fd);
}

void WorkerWakeUp::Wake() {
    if (m_fd < 0 || m_pending.exchange(true))
        return;
    const std::uint64_t one = 1;
    // It fails only when the count would overflow, and then a wake is pending anyway.
    [[maybe_unused]] ssize_t written = write(m_fd, &one, sizeof one);
}
