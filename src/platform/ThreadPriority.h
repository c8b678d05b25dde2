#pragma once

// Lowers the calling thread's scheduling priority by `steps` nice levels, as
// far as the lowest. Linux keeps the level per thread, so the process's
// other threads keep theirs; threads started from this one afterwards take
// the lower level. Where the system refuses, the level stays as it was.
void LowerThisThreadPriority(int steps);
