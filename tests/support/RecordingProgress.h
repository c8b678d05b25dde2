#pragma once
#include "engines/IProgressDisplay.h"

#include <string>
#include <vector>

// A progress display that logs every call as one line, so tests can assert
// the exact sequence: "caption 计算MD5", "clear", "repaint", "box 2887.5",
// "fill", "pump", "failure changed", "failure unreadable 13".
class RecordingProgress : public IProgressDisplay {
public:
    explicit RecordingProgress(double barWidth = 5775.0) : m_width(barWidth) {}

    void SetCaption(const std::string& utf8Caption) override;
    void SetFailureCaption(const FileReadFailure& failure) override;
    void Clear() override;
    void Repaint() override;
    void DrawBox(double xTwips) override;
    void FillProgress() override;
    double BarWidth() const override { return m_width; }
    void Pump() override;

    std::vector<std::string> calls;
    // The bar as it stands: 0 when empty, else the x of the last box.
    double filledTo = 0;

private:
    double m_width;
};

// The calls that are boxes, as their x values.
std::vector<double> BoxesIn(const std::vector<std::string>& calls);
