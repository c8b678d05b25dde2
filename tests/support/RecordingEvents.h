#pragma once
#include "engines/FileRunEvents.h"

#include <string>
#include <vector>

// A receiver of file run events that logs each as one line, so tests can
// assert the exact sequence:
//   "run file", "run row"           a run began (whole file, one row)
//   "began MD5", "began SHA256"     a pass began with that algorithm
//   "box 2887.5"                    a progress point, at the x the window's
//                                   bar (5775 twips) would draw it
//   "end", "end none"               a pass ended: read whole, or no value
//   "done", "cancelled", "changed", "unreadable 13"   the run ended
class RecordingEvents : public IFileRunEvents {
public:
    void RunBegan(FileRunKind kind) override;
    void PassBegan(HashRow row, const DigestAlgorithm& algorithm) override;
    void PassReached(HashRow row, double share) override;
    void PassEnded(HashRow row, bool readWhole) override;
    void RunEnded(FileRunKind kind, const FileRunOutcome& outcome) override;

    std::vector<std::string> calls;

    static constexpr double kBarWidth = 5775.0;
};

// The events of one pass read whole: its beginning, its boxes, its end.
std::vector<std::string> PassEvents(const std::string& algorithm, std::vector<std::string> boxes);
// The calls that are boxes, as their x values.
std::vector<double> BoxesIn(const std::vector<std::string>& calls);
