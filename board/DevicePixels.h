#pragma once

#include <QtCore/QtGlobal>

#include <algorithm>
#include <cmath>

// How many device pixels a cell of `size` pixels takes at a device pixel ratio:
// whole pixels, the cell's share of the screen rounded down. At a whole ratio that
// is the size times the ratio; at 1.25, 1.5 and 1.75 a 25-pixel cell takes 31, 37
// and 43 device pixels and a 13-pixel cell 16, 19 and 22, so that every land is
// the same whole block of pixels and a board sized to the window still fits it.
inline int DevicePixels(int size, qreal dpr) { return std::max(1, int(std::floor(size * dpr + 1e-6))); }

// Whether a device pixel ratio makes a logical pixel a whole block of device pixels.
inline bool WholeRatio(qreal dpr) { return dpr == std::floor(dpr); }
