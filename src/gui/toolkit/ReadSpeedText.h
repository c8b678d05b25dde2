#pragma once
#include <QCoreApplication>
#include <QString>

#include <cstdint>

// How the windows word a long read's speed and the time it has left: one
// wording for the file list's progress line and the main window's bar.
class ReadSpeedText {
    Q_DECLARE_TR_FUNCTIONS(ReadSpeedText)
public:
    // "1:05", "1:02:03".
    static QString Duration(qint64 seconds);
    // "12.5 MB/s，剩余 0:05" for `done` of `total` bytes read in `elapsedMs`;
    // empty while the read is too young to tell (half a second) or has read
    // nothing yet.
    static QString SpeedAndTimeLeft(std::uint64_t done, std::uint64_t total, qint64 elapsedMs);
};
