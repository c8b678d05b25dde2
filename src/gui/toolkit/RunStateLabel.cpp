/*
 * Each call replaces the hidden label's whole text with one state word and its numbers, so a
 * reader finds the latest state and no history.
 */
#include "gui/toolkit/RunStateLabel.h"

RunStateLabel::RunStateLabel(QWidget* form) : QLabel(form) {
    setObjectName(QStringLiteral("lblRunState"));
    setAccessibleDescription(objectName());
    hide();
}

void RunStateLabel::ShowRunning() {
    setText(QStringLiteral("running"));
}

void RunStateLabel::ShowDone(std::size_t files, std::int64_t milliseconds) {
    // A plain %1 ignores the locale, so 1500 ms is written 1500, without a group separator.
    setText(QStringLiteral("done %1 %2").arg(files).arg(milliseconds));
}

void RunStateLabel::ShowCancelled(std::size_t files, std::int64_t milliseconds) {
    setText(QStringLiteral("cancelled %1 %2").arg(files).arg(milliseconds));
}

void RunStateLabel::ShowCancelled() {
    setText(QStringLiteral("cancelled"));
}

void RunStateLabel::ShowChanged() {
    setText(QStringLiteral("changed"));
}

void RunStateLabel::ShowUnreadable(int error) {
    setText(QStringLiteral("unreadable %1").arg(error));
}
