/*
 * Logs display calls as text lines and keeps a small model of the bar beside them in `filledTo`.
 * Clear, DrawBox and FillProgress change both, so a test can ask how far the bar stands without
 * replaying the log.
 */
#include "support/RecordingProgress.h"

#include <sstream>

void RecordingProgress::SetCaption(const std::string& utf8Caption) {
    calls.push_back("caption " + utf8Caption);
}
void RecordingProgress::SetFailureCaption(const FileReadFailure& failure) {
    switch (failure.kind) {
    case FileReadFailure::Kind::None:
        calls.push_back("failure none");
        break;
    case FileReadFailure::Kind::Unreadable:
        calls.push_back("failure unreadable " + std::to_string(failure.error));
        break;
    case FileReadFailure::Kind::Changed:
        calls.push_back("failure changed");
        break;
    }
}
void RecordingProgress::Clear() {
    calls.push_back("clear");
    filledTo = 0;
}
void RecordingProgress::Repaint() {
    calls.push_back("repaint");
}
void RecordingProgress::DrawBox(double xTwips) {
    std::ostringstream line;
    // Default stream formatting drops trailing zeros: 5775.0 is logged as "box 5775".
    line << "box " << xTwips;
    calls.push_back(line.str());
    filledTo = xTwips;
}
void RecordingProgress::FillProgress() {
    calls.push_back("fill");
    // A full bar stands at its width, the same scale that DrawBox uses.
    filledTo = m_width;
}
void RecordingProgress::Pump() {
    calls.push_back("pump");
}

std::vector<double> BoxesIn(const std::vector<std::string>& calls) {
    std::vector<double> boxes;
    for (const std::string& call : calls)
        if (call.rfind("box ", 0) == 0)
            boxes.push_back(std::stod(call.substr(4)));
    return boxes;
}
