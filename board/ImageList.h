#pragma once

#include <QtGui/QImage>
#include <QtGui/QPixmap>

#include <deque>
#include <utility>
#include <vector>

class QPainter;

// One picture set of the board: the 34 pictures of a land at one cell size.
//   0       blue, all four neighbours blue: the blue emblem
//   1..15   blue, walls on the sides of the side bits (1 left, 2 top, 4 right,
//           8 bottom); the single-wall pictures 1, 2, 4, 8 carry a cannon;
//           15 is the fortress
//   16..31  the same on red
//   32      free land
//   33      a land being captured: red and blue stripes
// All pictures are fully opaque. They are drawn once per device pixel ratio, so
// they stay crisp on high-density screens.
class TImageList {
 public:
  static constexpr int Count = 34;
  explicit TImageList(int size);

  int Size() const { return size_; }
  // Draws picture `index` with its top-left corner at (x, y).
  void Draw(QPainter& canvas, int x, int y, int index) const;
  // The picture itself, at a device pixel ratio.
  QPixmap Picture(int index, qreal dpr = 1.0) const;
  // Its pixels, at a device pixel ratio (32-bit RGB, as many pixels square as a cell
  // takes at that ratio: board/DevicePixels.h), for copying straight onto a screen
  // of that ratio.
  const QImage& Tile(int index, qreal dpr = 1.0) const;

 private:
  // The pictures at one device pixel ratio, drawn when first asked for.
  struct Set {
    qreal dpr;
    std::vector<QImage> images;
    std::vector<QPixmap> pixmaps;
  };
  const Set& set(qreal dpr) const;
  int size_;
  mutable std::deque<Set> sets_;  // a deque: what set() returned stays where it is
};
