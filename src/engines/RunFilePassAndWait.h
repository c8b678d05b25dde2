#pragma once
#include "engines/FilePassRunner.h"

#include <string>

class IProgressDisplay;

// Runs the one pass of `plan` on the file pass workers and returns its
// result (as FilePassRunner::Result), showing it on `progress` from the
// calling thread, which waits meanwhile: caption, clear and repaint, a box
// at each progress point followed by one Pump, then the fill, or the clear
// when the pass gave "None". The pass is paced by the display, so what runs
// inside Pump meets the file with the pass at that very point.
// `mdLabel` names the MD row in the MD pass's caption ("MD5").
std::string RunFilePassAndWait(IProgressDisplay& progress, FilePassPlan plan,
                               const std::string& mdLabel);
