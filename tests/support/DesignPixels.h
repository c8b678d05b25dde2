#pragma once
// Designed places are in twips; on screen they are logical pixels, 15 twips
// each, rounded to the nearest pixel (halves up).
#include <QtGlobal>

inline int DesignPx(double twips) {
    return qRound(twips / 15.0);
}
