#pragma once

// Qt's raster painter hands a fill of more than about a hundred lines to a pool of
// threads, which costs more in waking them than it saves on fills this simple, and
// the style draws a scroll bar's groove as fills and lines its whole length. The
// board makes such fills, draws its scroll bars and shares the copy of a large
// area between two threads in bands of fewer lines.

#include <QtGui/QPaintDevice>

#include <algorithm>

// Lines of the screen (device pixels) in a band.
constexpr int Band = 64;

// Band lines of the screen, in the points of a paint device.
inline int BandOf(const QPaintDevice* device) {
  return std::max(1, int(Band / (device ? device->devicePixelRatioF() : 1.0)));
}
