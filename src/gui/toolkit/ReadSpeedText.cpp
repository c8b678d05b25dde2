/*
 * Words a read's progress from byte counts and elapsed time, taking the average rate since the
 * start as the rate for the rest.
 */
#include "gui/toolkit/ReadSpeedText.h"

#include <QLocale>

#include <algorithm>

QString ReadSpeedText::Duration(qint64 seconds) {
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    // Minutes are padded only after hours: 65 gives 1:05, 3723 gives 1:02:03.
    const QString ms = QStringLiteral("%1:%2")
                           .arg(h > 0 ? m : seconds / 60, h > 0 ? 2 : 1, 10, QLatin1Char('0'))
                           .arg(s, 2, 10, QLatin1Char('0'));
    return h > 0 ? QStringLiteral("%1:%2").arg(h).arg(ms) : ms;
}

QString ReadSpeedText::SpeedAndTimeLeft(std::uint64_t done, std::uint64_t total, qint64 elapsedMs) {
    const double seconds = static_cast<double>(elapsedMs) / 1000.0;
    if (seconds < 0.5 || done == 0)
        return QString();
    // Keeps the unsigned total - done from wrapping when more was read than expected.
    done = std::min(done, total);
    const double rate = static_cast<double>(done) / seconds;
    // 50,000,000 of 100,000,000 bytes in 4000 ms: 12,500,000 a second, 4 seconds left.
    const auto left = static_cast<qint64>(static_cast<double>(total - done) / rate);
    return tr("%1/s，剩余 %2")
        .arg(QLocale().formattedDataSize(static_cast<qint64>(rate)), Duration(left));
}
