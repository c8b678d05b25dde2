#pragma once
#include "platform/FileReadFailure.h"

#include <string>

// The main window's progress band as the engines see it: the status caption
// and the bar. Coordinates are the bar's own twips (1/15 logical pixel).
class IProgressDisplay {
public:
    virtual ~IProgressDisplay() = default;

    virtual void SetCaption(const std::string& utf8Caption) = 0;
    // The status caption of a run whose file gave no values, saying why
    // (never Kind::None); the window words it.
    virtual void SetFailureCaption(const FileReadFailure& failure) = 0;
    virtual void Clear() = 0;
    virtual void Repaint() = 0;
    // Filled box in the progress colour from (0, 0) to (x, bar height).
    virtual void DrawBox(double xTwips) = 0;
    // The box to the bar's full width.
    virtual void FillProgress() = 0;
    virtual double BarWidth() const = 0;
    // The point where the design let window events run. Nothing runs there:
    // the passes work on their own threads and the event loop is never
    // entered from inside a handler; implementations may repaint.
    virtual void Pump() = 0;
};
