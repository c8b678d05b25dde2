#pragma once
class QWidget;

// Puts a window into or out of the band of topmost windows. A shown window
// stays shown where it stands. Under Wayland, where compositors ignore the
// request, only the widget's flag changes.
void SetTopMost(QWidget* window, bool bTopMost);

// Every control of the form gets Tahoma, 8 points, neither bold nor italic.
// Where Tahoma is missing, the font machinery falls back (CJK glyphs from the
// installed CJK font).
void SetFormFont(QWidget* form);
