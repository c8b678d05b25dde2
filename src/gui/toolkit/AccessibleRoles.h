#pragma once

// Tells Qt's accessibility what roles our own controls play, where Qt's guess
// would mislead a screen reader: the progress bar is a progress bar with a
// value, a verdict mark an image, a set of option buttons a group, and a form
// made from a plain widget (the main window) a frame, not a filler.
// Call it once before the first window is made; calling it again does nothing.
void InstallAccessibleRoles();
