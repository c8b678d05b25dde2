#pragma once
#include <QLabel>

#include <cstddef>
#include <cstdint>

// A window's run as scripts and tests read it, in words no translation
// touches: "running", "done FILES MS", "cancelled FILES MS" (FILES read by
// then), "cancelled", "changed", "unreadable ERRNO". The label is hidden, so
// no user sees it, yet it stays in the accessibility tree, found like every
// control by its object name (its accessible description), its name being
// its text.
class RunStateLabel : public QLabel {
public:
    explicit RunStateLabel(QWidget* form);

    void ShowRunning();
    void ShowDone(std::size_t files, std::int64_t milliseconds);
    void ShowCancelled(std::size_t files, std::int64_t milliseconds);
    void ShowCancelled();
    void ShowChanged();
    void ShowUnreadable(int error);
};
