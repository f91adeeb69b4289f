#pragma once

// Helpers of the board tests: positions drawn as text and what a picture looks like.
//
// A position is a fixture of the support library (Fixtures.h): 'B' blue, 'R' red,
// '.' free; the lower-case 'b', 'r' and ',' are the same lands with their fill mark
// cleared, as while a capture is under way.

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include "Fixtures.h"
#include "game/GameRecord.h"

namespace boardtest {

inline void setPosition(const QString& text, bool blueToMove = true) {
  fixtures::setPosition(text.toStdString(), blueToMove);
}

// The field drawn as setPosition reads it.
inline QString position() { return QString::fromStdString(fixtures::positionText()); }

inline QString normalised(const QString& text) { return QString::fromStdString(fixtures::normalised(text.toStdString())); }

// The broad colour of a pixel of a picture.
enum Hue { Other, BlueGround, RedGround, Green, Black, White, Olive, Yellow, Grey };

inline Hue hue(QRgb px) {
  const int r = qRed(px), g = qGreen(px), b = qBlue(px);
  if (r < 40 && g < 40 && b < 40) return Black;
  if (r > 235 && g > 235 && b > 235) return White;
  if (b > 150 && r < 90 && g < 130) return BlueGround;
  if (r > 150 && g < 90 && b < 90) return RedGround;
  if (g > 120 && r < 120 && b < 110 && g > r + 40) return Green;
  if (r > 200 && g > 170 && b < 60) return Yellow;
  if (r > 90 && r < 190 && g > 90 && g < 190 && b < 60 && std::abs(r - g) < 20) return Olive;
  if (std::abs(r - g) < 16 && std::abs(g - b) < 16 && r >= 80) return Grey;
  return Other;
}

inline int countHue(const QImage& img, Hue h) {
  int n = 0;
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) n += hue(img.pixel(x, y)) == h;
  return n;
}

}  // namespace boardtest
