#pragma once
class QWidget;

// Puts a window into or out of the band of topmost windows. A shown window
// stays shown. Under Wayland the compositor may ignore the request; the flag
// is still set so the setting takes effect where it can.
void SetTopMost(QWidget* window, bool bTopMost);

// Every control of the form gets Tahoma, 8 points, neither bold nor italic.
// Where Tahoma is missing, the font machinery falls back (CJK glyphs from the
// installed CJK font).
void SetFormFont(QWidget* form);
