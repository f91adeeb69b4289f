#pragma once

// The program's icon, the blue fortress of the board, laid out anew for each size
// in whole pixels, so that every size is crisp: a list of filled rectangles, drawn
// in order, that makes the PNG of that size and (at 256) the scalable SVG.

#include <QtCore/QRect>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <vector>

#include "res/ResAnchor.h"

struct IconPatch {
  QRect rect;
  QColor colour;
};

std::vector<IconPatch> FortressIcon(int size);

QImage IconImage(int size);
// The icon at 256 as an SVG document whose pixels fall on whole units.
QString IconSvg();
