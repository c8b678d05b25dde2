#pragma once
#include "engines/FileRunEvents.h"

// Hands a file run's events on to their receiver and keeps whether a run has
// begun and not ended yet: a run stopped for another file reports its end
// only when its beginning was reported.
class TrackedRunEvents : public IFileRunEvents {
public:
    explicit TrackedRunEvents(IFileRunEvents& receiver) : m_receiver(receiver) {}

    bool RunOpen() const { return m_open; }

    void RunBegan(FileRunKind kind) override {
        m_open = true;
        m_receiver.RunBegan(kind);
    }
    void PassBegan(HashRow row, const DigestAlgorithm& algorithm) override {
        m_receiver.PassBegan(row, algorithm);
    }
    void PassReached(HashRow row, double share) override { m_receiver.PassReached(row, share); }
    void PassEnded(HashRow row, bool readWhole) override { m_receiver.PassEnded(row, readWhole); }
    void RunEnded(FileRunKind kind, const FileRunOutcome& outcome) override {
        m_open = false;
        m_receiver.RunEnded(kind, outcome);
    }

private:
    IFileRunEvents& m_receiver;
    bool m_open = false;
};
