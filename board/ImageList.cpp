#include "board/ImageList.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <algorithm>
#include <cmath>

#include "board/CellSizes.h"
#include "board/DevicePixels.h"
#include "board/Palette.h"

// The pictures of the lands, drawn once per cell size and device pixel ratio.
// Everything is laid out in the pixels of the cell (25 or 13) and the painter is
// scaled to the device, so straight edges stay on whole pixels.

namespace {

enum Side { Left = 1, Top = 2, Right = 4, Bottom = 8 };

using namespace palette;

// A small fixed scatter for the shades of the stones, the same on every run.
int stoneShade(int a, int b) { return ((a * 7 + b * 13 + (a ^ b) * 3) % 5); }

class Artist {
 public:
  Artist(QPainter& p, int size) : p_(p), s_(size), large_(size >= 20) {
    depth_ = std::max(3, int(std::lround(size * 6 / double(LargeCell))));
    tower_ = std::max(4, int(std::lround(size * 7 / double(LargeCell))));
    brick_ = large_ ? 5 : 4;
  }

  void picture(int index) {
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setPen(Qt::NoPen);
    if (index == 32) return freeLand();
    if (index == 33) return stripes();
    const Realm& k = index < 16 ? BlueRealm : RedRealm;
    const int sides = index % 16;
    if (sides == 15) return fortress(k);
    ground(k);
    if (sides == 0) {
      if (index == 0) blueEmblem(k);
      else redEmblem(k);
      return;
    }
    for (Side s : {Left, Top, Right, Bottom})
      if (sides & s) wall(k, s);
    for (Side s : {Left, Top, Right, Bottom})
      if (sides & s) fill(band(s, 0, 1, 0, s_), Grass);
    for (Side s : {Left, Top, Right, Bottom})
      if (sides & s) towers(k, s, sides);
    if (sides == Left || sides == Top || sides == Right || sides == Bottom) cannon(Side(sides));
  }

 private:
  void fill(const QRect& r, const QColor& c) { p_.fillRect(r, c); }

  // A band along one side: `across` pixels in from the outer edge, `thick` deep,
  // from `along` for `len` pixels (along runs left to right or top to bottom).
  QRect band(Side s, int across, int thick, int along, int len) const {
    switch (s) {
      case Top: return QRect(along, across, len, thick);
      case Bottom: return QRect(along, s_ - across - thick, len, thick);
      case Left: return QRect(across, along, thick, len);
      case Right: return QRect(s_ - across - thick, along, thick, len);
    }
    return {};
  }

  void ground(const Realm& k) {
    fill(QRect(0, 0, s_, s_), k.ground);
  }

  void freeLand() {
    fill(QRect(0, 0, s_, s_), Grass);
    fill(QRect(0, 0, s_, 1), Black);
    fill(QRect(0, 0, 1, s_), Black);
  }

  void stripes() {
    const int w = large_ ? 4 : 2;
    fill(QRect(0, 0, s_, s_), BlueRealm.ground);
    p_.setBrush(RedRealm.ground);
    for (int d = -s_; d < 2 * s_; d += 2 * w) {
      const QPolygon band{QPoint(d, 0), QPoint(d + w, 0), QPoint(d + w - s_, s_), QPoint(d - s_, s_)};
      p_.drawPolygon(band);
    }
    p_.setBrush(Qt::NoBrush);
  }

  // A stone wall on one side: courses of stones with black joints and a black
  // line along its inner face. The grass strip on its outer edge comes after all
  // walls, so that no wall covers another's strip.
  void wall(const Realm& k, Side s) {
    const bool across_is_y = s == Top || s == Bottom;
    fill(band(s, 1, depth_, 0, s_), Black);
    const int course = 2;
    int row = 0;
    for (int a = 1; a + course <= depth_; a += course + 1, ++row) {
      const int offset = (row % 2) * (brick_ / 2 + 1);
      for (int b = offset - brick_; b < s_; b += brick_) {
        const int b0 = std::max(0, b), b1 = std::min(s_, b + brick_ - 1);
        if (b1 <= b0) continue;
        const int shade = stoneShade(b + 40, row + int(s));
        QColor c = k.stone;
        if (shade == 0) c = k.stoneDark;
        if (shade == 4) c = k.stone.lighter(108);
        fill(band(s, a, course, b0, b1 - b0), c);
        // Light falls from the top left.
        if (across_is_y)
          fill(band(s, s == Top ? a : a + course - 1, 1, b0, b1 - b0), s == Top ? k.stoneLight : c);
        else
          fill(QRect(band(s, a, course, b0, 1).topLeft(), QSize(course, 1)), k.stoneLight);
      }
    }
  }

  // The square towers at both ends of a wall; where two walls meet the towers
  // coincide into one corner tower.
  void towers(const Realm& k, Side s, int sides) {
    auto endSide = [&](bool first) {
      if (s == Top || s == Bottom) return first ? Left : Right;
      return first ? Top : Bottom;
    };
    for (bool first : {true, false}) {
      const Side e = endSide(first);
      const bool corner = sides & e;
      const int t = corner ? tower_ + 1 : tower_;
      const int inset = corner ? 1 : 0;
      const int along = first ? inset : s_ - inset - t;
      tower(k, band(s, 1, t, along, t));
    }
  }

  void tower(const Realm& k, const QRect& r) {
    fill(r, Black);
    const QRect in = r.adjusted(1, 1, -1, -1);
    fill(in, k.stoneLight);
    if (in.width() >= 4) {
      fill(QRect(in.left() + 1, in.bottom(), in.width() - 1, 1), k.stoneDark);
      fill(QRect(in.right(), in.top() + 1, 1, in.height() - 1), k.stoneDark);
      const QRect roof = in.adjusted(1, 1, -1, -1);
      fill(roof, k.stone);
      if (roof.width() >= 3) fill(roof.adjusted(1, 1, -1, -1), k.stoneDark);
    }
  }

  // A cannon on an olive mount, its barrel aimed out through the wall on side s.
  void cannon(Side s) {
    const int bw = large_ ? 3 : 1;
    const int along = (s_ - bw) / 2;
    const double mid = s_ / 2.0;
    const double md = large_ ? 10 : 5;
    const double push = large_ ? 2 : 1;  // the mount stands a little back from the wall
    QPointF centre(mid, mid);
    if (s == Left) centre.rx() += push;
    if (s == Right) centre.rx() -= push;
    if (s == Top) centre.ry() += push;
    if (s == Bottom) centre.ry() -= push;

    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(QPen(OliveDark, large_ ? 1.0 : 0.8));
    p_.setBrush(Olive);
    p_.drawEllipse(centre, md / 2 - 0.5, md / 2 - 0.5);
    if (large_) {
      p_.setPen(Qt::NoPen);
      p_.setBrush(OliveLight);
      p_.drawEllipse(centre + QPointF(-1.5, -1.5), 1.6, 1.6);
    }
    p_.setRenderHint(QPainter::Antialiasing, false);
    p_.setPen(Qt::NoPen);
    p_.setBrush(Qt::NoBrush);

    // The barrel runs from the middle of the mount to the outer edge.
    const int reach = int(std::lround(s == Left || s == Top ? (s == Left ? centre.x() : centre.y())
                                                            : s_ - (s == Right ? centre.x() : centre.y())));
    fill(band(s, 0, reach, along, bw), Black);
    if (large_) {
      fill(band(s, 1, reach - 2, along + 1, 1), QColor(70, 70, 70));
      // The breech.
      fill(band(s, reach - 1, 2, along - 1, bw + 2), Black);
    }
  }

  // The shield of an emblem, in the cell's own units (laid out on 25 pixels).
  QPainterPath shield(double inset) const {
    const double u = s_ / double(LargeCell);
    const double l = (5.5 + inset) * u, r = (19.5 - inset) * u, t = (3.5 + inset) * u;
    const double mid = 12.5 * u, waist = 13.0 * u, tip = (22.0 - inset * 1.4) * u;
    QPainterPath path;
    path.moveTo(l, t);
    path.lineTo(r, t);
    path.lineTo(r, waist);
    path.quadTo(r, (waist + tip) / 2 + 1.5 * u, mid, tip);
    path.quadTo(l, (waist + tip) / 2 + 1.5 * u, l, waist);
    path.closeSubpath();
    return path;
  }

  void shieldFrame() {
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.setPen(QPen(FrameShade, s_ / double(LargeCell)));
    p_.setBrush(FrameGrey);
    p_.drawPath(shield(0));
    p_.setPen(Qt::NoPen);
  }

  // Draws a picture of 13 x 13 pixels given pixel by pixel: one letter a pixel,
  // each letter a colour of the palette. At 13 pixels shapes scaled down from the
  // 25-pixel pictures blur into spots; these keep their outline.
  template <class Palette>
  void pixels(const char* const (&rows)[SmallCell], Palette colour) {
    for (int y = 0; y < SmallCell; ++y)
      for (int x = 0; x < SmallCell; ++x) fill(QRect(x, y, 1, 1), colour(rows[y][x]));
  }

  // A light-grey-framed shield bearing a black and white sword laid diagonally.
  void blueEmblem(const Realm& k) {
    if (s_ == SmallCell) return smallBlueEmblem(k);
    const double u = s_ / double(LargeCell);
    shieldFrame();
    p_.setBrush(k.groundDark);
    p_.drawPath(shield(large_ ? 1.6 : 2.2));
    // The sword, from the pommel at the lower left to the point at the upper right.
    p_.save();
    p_.translate(13.0 * u, 11.6 * u);
    p_.rotate(-135);
    const double bl = 5.6 * u, bw = (large_ ? 1.2 : 1.6) * u;
    QPainterPath blade;
    blade.moveTo(-bw, -2.4 * u);
    blade.lineTo(-bw, bl - 1.2 * u);
    blade.lineTo(0, bl);
    blade.lineTo(bw, bl - 1.2 * u);
    blade.lineTo(bw, -2.4 * u);
    blade.closeSubpath();
    p_.setPen(QPen(Black, (large_ ? 1.0 : 0.7) * u));
    p_.setBrush(Qt::white);
    p_.drawPath(blade);
    p_.setPen(Qt::NoPen);
    p_.setBrush(Black);
    p_.drawRect(QRectF(-3.0 * u, -3.4 * u, 6.0 * u, 1.5 * u));  // the cross-guard
    p_.drawRect(QRectF(-0.8 * u, -5.8 * u, 1.6 * u, 2.6 * u));  // the grip
    p_.drawEllipse(QPointF(0, -6.2 * u), 1.2 * u, 1.2 * u);     // the pommel
    p_.restore();
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, false);
  }

  // The sword at 13 pixels: a white blade with its shaded edge from the point at the
  // upper right, a black cross-guard across it, the grip and the pommel.
  void smallBlueEmblem(const Realm& k) {
    static const char* const rows[SmallCell] = {
        "BBBBBBBBBBBBB",
        "BBGGGGGGGGGBB",
        "BBGFFFFFFWGBB",
        "BBGFFFFFWwGBB",
        "BBGFFFFWwFGBB",
        "BBGFKFWwFFGBB",
        "BBGFFKwFFFSBB",
        "BBGFKFKFFFSBB",
        "BBGKFFFFFFSBB",
        "BBBGFFFFFSBBB",
        "BBBBGFFFSBBBB",
        "BBBBBGGSBBBBB",
        "BBBBBBSBBBBBB",
    };
    pixels(rows, [&](char c) {
      switch (c) {
        case 'G': return FrameGrey;
        case 'S': return FrameShade;
        case 'F': return k.ground;  // lighter than at 25 pixels, so that the black hilt shows
        case 'W': return QColor(Qt::white);
        case 'w': return SwordEdge;
        case 'K': return Black;
        default: return k.ground;
      }
    });
  }

  // A light-grey-framed shield bearing a yellow disc above a black base.
  void redEmblem(const Realm& k) {
    const double u = s_ / double(LargeCell);
    shieldFrame();
    const QPainterPath field = shield(large_ ? 1.6 : 2.2);
    p_.setBrush(k.groundDark);
    p_.drawPath(field);
    QPainterPath lower;
    lower.addRect(QRectF(0, 14.5 * u, s_, s_));
    p_.setBrush(Black);
    p_.drawPath(field.intersected(lower));
    p_.setBrush(Gold);
    p_.setPen(QPen(QColor(150, 110, 0), 0.6 * u));
    p_.drawEllipse(QPointF(12.5 * u, 9.6 * u), 3.3 * u, 3.3 * u);
    p_.setPen(Qt::NoPen);
    p_.setBrush(Qt::NoBrush);
    p_.setRenderHint(QPainter::Antialiasing, false);
  }

  // A lone land: a small fortress on green ground, its centre in the realm's colour
  // inside an olive crenellated rampart with a bastion at each corner.
  void fortress(const Realm& k) {
    if (s_ == SmallCell) return smallFortress(k);
    fill(QRect(0, 0, s_, s_), Grass);
    const int m = large_ ? 3 : 1;        // grass around the rampart
    const int w = large_ ? 4 : 2;        // thickness of the rampart
    const int b = large_ ? 6 : 3;        // side of a corner bastion
    const QRect outer(m, m, s_ - 2 * m, s_ - 2 * m);
    fill(outer, OliveDark);
    fill(outer.adjusted(1, 1, -1, -1), Olive);
    // The merlons along the outer face of the rampart.
    if (large_) {
      for (int x = outer.left() + 2; x < outer.right() - 1; x += 3) {
        fill(QRect(x, outer.top() + 1, 2, 1), OliveLight);
        fill(QRect(x, outer.bottom() - 1, 2, 1), OliveDark);
      }
      for (int y = outer.top() + 2; y < outer.bottom() - 1; y += 3) {
        fill(QRect(outer.left() + 1, y, 1, 2), OliveLight);
        fill(QRect(outer.right() - 1, y, 1, 2), OliveDark);
      }
    }
    // The courtyard in the realm's colour.
    const QRect yard = outer.adjusted(w, w, -w, -w);
    if (large_) fill(yard.adjusted(-1, -1, 1, 1), OliveDark);
    fill(yard, k.ground);
    if (large_) {
      fill(QRect(yard.left(), yard.top(), yard.width(), 1), k.groundDark);
      fill(QRect(yard.left(), yard.top(), 1, yard.height()), k.groundDark);
      fill(yard.adjusted(3, 3, -3, -3), k.groundLight);
    }
    // The bastions, each standing out one pixel beyond the rampart's corner.
    for (int cx : {m - 1, s_ - m - b + 1})
      for (int cy : {m - 1, s_ - m - b + 1}) {
        const QRect r(cx, cy, b, b);
        fill(r, OliveDark);
        fill(r.adjusted(1, 1, -1, -1), large_ ? OliveLight : Olive);
        if (large_) fill(r.adjusted(2, 2, -2, -2), Olive);
      }
  }

  // The fortress at 13 pixels: an olive rampart in a dark outline, its merlons lit
  // along the top and the left and shaded along the bottom and the right, a
  // bastion at each corner, the courtyard in the realm's colour.
  void smallFortress(const Realm& k) {
    static const char* const rows[SmallCell] = {
        "DDDgggggggDDD",
        "DLDDDDDDDDDLD",
        "DDDLoLoLoLDDD",
        "gDLooooooooDg",
        "gDoodddddoDDg",
        "gDLodRRRRooDg",
        "gDoodRrRRoDDg",
        "gDLodRRRRooDg",
        "gDoodRRRRoDDg",
        "gDLooooooooDg",
        "DDDoDoDoDoDDD",
        "DLDDDDDDDDDLD",
        "DDDgggggggDDD",
    };
    pixels(rows, [&](char c) {
      switch (c) {
        case 'D': return OliveDark;
        case 'o': return Olive;
        case 'L': return OliveLight;
        case 'R': return k.ground;
        case 'r': return k.groundLight;
        case 'd': return k.groundDark;
        default: return Grass;
      }
    });
  }

  QPainter& p_;
  int s_;
  bool large_;
  int depth_, tower_, brick_;
};

}  // namespace

TImageList::TImageList(int size) : size_(size) {}

const TImageList::Set& TImageList::set(qreal dpr) const {
  for (const Set& s : sets_)
    if (s.dpr == dpr) return s;
  Set s{dpr, {}, {}};
  s.images.reserve(Count);
  s.pixmaps.reserve(Count);
  const int device = DevicePixels(size_, dpr);
  for (int i = 0; i < Count; ++i) {
    QImage img(device, device, QImage::Format_RGB32);
    img.fill(Qt::black);
    {
      QPainter p(&img);
      p.scale(qreal(device) / size_, qreal(device) / size_);
      Artist(p, size_).picture(i);
    }
    img.setDevicePixelRatio(qreal(device) / size_);
    s.pixmaps.push_back(QPixmap::fromImage(img));
    s.images.push_back(std::move(img));
  }
  sets_.push_back(std::move(s));
  return sets_.back();
}

QPixmap TImageList::Picture(int index, qreal dpr) const { return set(dpr).pixmaps.at(std::size_t(index)); }

const QImage& TImageList::Tile(int index, qreal dpr) const { return set(dpr).images.at(std::size_t(index)); }

void TImageList::Draw(QPainter& canvas, int x, int y, int index) const {
  const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
  const QPixmap& pm = set(dpr).pixmaps.at(std::size_t(index));
  // At a whole-number density the picture fits the cell exactly and is copied as it
  // is; at a fractional one it is fitted to the cell.
  if (pm.width() == size_ * dpr)
    canvas.drawPixmap(x, y, pm);
  else
    canvas.drawPixmap(QRect(x, y, size_, size_), pm);
}
