#include "Icon.h"

#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>

#include "board/Palette.h"

namespace {

using namespace palette;
// A darker grass for the icon's edge.
const QColor GrassDark(40, 104, 34);
const QColor& Blue = BlueRealm.ground;
const QColor& BlueLight = BlueRealm.groundLight;
const QColor& BlueDark = BlueRealm.groundDark;

}  // namespace

std::vector<IconPatch> FortressIcon(int n) {
  std::vector<IconPatch> out;
  auto fill = [&](const QRect& r, const QColor& c) {
    if (r.width() > 0 && r.height() > 0) out.push_back({r, c});
  };
  // Lengths are those of the 25-pixel land, scaled and rounded to whole pixels.
  const double scale = n / 25.0;
  auto px = [&](double v, int least) { return std::max(least, int(std::lround(v * scale))); };
  const int t = px(1, 1);   // a line
  const int m = px(3, 2);   // grass around the rampart
  const int w = px(4, 3);   // thickness of the rampart
  const int b = px(6, 4);   // side of a corner bastion
  const bool detailed = n >= 32;

  // Grass, with a darker edge that holds the icon together on a light background.
  fill(QRect(0, 0, n, n), GrassDark);
  fill(QRect(t, t, n - 2 * t, n - 2 * t), Grass);

  // The rampart.
  const QRect outer(m, m, n - 2 * m, n - 2 * m);
  fill(outer, OliveDark);
  fill(outer.adjusted(t, t, -t, -t), Olive);

  // Merlons along the outer faces, lit on the top and left, shaded on the bottom and
  // right, evenly between the bastions.
  if (detailed) {
    const int pitch = px(3, 3), len = px(2, 2);
    const int from = outer.left() + b, to = outer.right() + 1 - b;  // free stretch of a face
    const int count = std::max(0, (to - from + pitch - len) / pitch);
    const int start = from + (to - from - (count * pitch - (pitch - len))) / 2;
    for (int i = 0; i < count; ++i) {
      const int a = start + i * pitch;
      fill(QRect(a, outer.top() + t, len, t), OliveLight);
      fill(QRect(outer.left() + t, a, t, len), OliveLight);
      fill(QRect(a, outer.bottom() + 1 - 2 * t, len, t), OliveDark);
      fill(QRect(outer.right() + 1 - 2 * t, a, t, len), OliveDark);
    }
  }

  // The courtyard in blue, shaded under its walls, lighter in the middle.
  const QRect yard = outer.adjusted(w, w, -w, -w);
  fill(yard.adjusted(-t, -t, t, t), OliveDark);
  fill(yard, Blue);
  fill(QRect(yard.left(), yard.top(), yard.width(), t), BlueDark);
  fill(QRect(yard.left(), yard.top(), t, yard.height()), BlueDark);
  const int inset = px(3, 2);
  if (yard.width() > 2 * inset + t) fill(yard.adjusted(inset, inset, -inset, -inset), BlueLight);

  // The bastions.
  for (int x : {m - t, n - m + t - b})
    for (int y : {m - t, n - m + t - b}) {
      const QRect r(x, y, b, b);
      fill(r, OliveDark);
      fill(r.adjusted(t, t, -t, -t), OliveLight);
      if (b >= 5 * t) fill(r.adjusted(2 * t, 2 * t, -2 * t, -2 * t), Olive);
    }
  return out;
}

QImage IconImage(int size) {
  QImage img(size, size, QImage::Format_ARGB32);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const IconPatch& patch : FortressIcon(size)) p.fillRect(patch.rect, patch.colour);
  return img;
}

QString IconSvg() {
  const int n = 256;
  QString svg = QStringLiteral(
                    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\" "
                    "shape-rendering=\"crispEdges\">\n"
                    "  <title>Orvandel</title>\n")
                    .arg(n);
  for (const IconPatch& patch : FortressIcon(n)) {
    const QRect& r = patch.rect;
    svg += QStringLiteral("  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\"/>\n")
               .arg(r.x())
               .arg(r.y())
               .arg(r.width())
               .arg(r.height())
               .arg(patch.colour.name());
  }
  svg += QStringLiteral("</svg>\n");
  return svg;
}
