#pragma once
#include <QColor>

// Relative luminance and contrast ratio as WCAG 2 defines them: how well a
// colour stands out against another, whatever the theme.
double RelativeLuminance(const QColor& colour);
// From 1 (the same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);
