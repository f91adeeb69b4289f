// Draws the land pictures into PNG files:
//   orv_picturesheet sheet OUT.png      every picture at both sizes, enlarged 4 times
//   orv_picturesheet board OUT.png      a sample board at 25 and 13 pixels, 1x and 2x
//   orv_picturesheet icons FOLDER       the program's icon: the blue fortress at
//                                       every size of the icon theme, as
//                                       FOLDER/hicolor/NxN/apps/orvandel.png and
//                                       FOLDER/hicolor/scalable/apps/orvandel.svg
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cstdio>
#include <cstring>

#include "Icon.h"
#include "game/PictureIndex.h"
#include "board/ImageList.h"
#include "game/GameRecord.h"

namespace {

// One string per row and one character per land: B is blue, R is red and anything else is free.
// All rows must be as long as the first, because setUpSample takes the column count from that one
// alone.
const char* const SampleBoard[] = {
    "................",
    "..BBBB....RRR...",
    "..BBBBB..RRRRR..",
    "..BB.BB..RRRRR..",
    "..BBBBB...RRR..B",
    "...BBB..R.......",
    "..........RR.BB.",
    ".B..RRRRR.RR.BB.",
    "....R..R........",
    "....RRRR....B...",
};

void setUpSample() {
  resetGameState();
  const int rows = int(sizeof SampleBoard / sizeof *SampleBoard);
  const int cols = int(std::strlen(SampleBoard[0]));
  GameRecord.ColCount = std::uint8_t(cols);
  GameRecord.RowCount = std::uint8_t(rows);
  // Lands count from 1, so index 0 and all cells beyond the sample's 16 by 10 keep NoLand as a
  // border around the field.
  for (int c = 0; c < GridSize; ++c)
    for (int r = 0; r < GridSize; ++r) GameRecord.Cells[c][r] = NoLand;
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) {
      const char ch = SampleBoard[r - 1][c - 1];
      GameRecord.Cells[c][r] = ch == 'B' ? BlueLand : ch == 'R' ? RedLand : FreeLand;
    }
  setring();
  resmarks();
}

// Paints the position held in GameRecord, so setUpSample has to run first.
QImage boardImage(int cell, qreal dpr) {
  const int cols = GameRecord.ColCount, rows = GameRecord.RowCount;
  // The size is in device pixels, while the painter works in logical ones: 16 by 10 lands of 25 at
  // ratio 2 give an 800 by 500 image, painted as 400 by 250. The ratio must be set before the
  // painter opens.
  QImage img(QSize(cols * cell, rows * cell) * dpr, QImage::Format_RGB32);
  img.setDevicePixelRatio(dpr);
  QPainter p(&img);
  TImageList pictures(cell);
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) pictures.Draw(p, (c - 1) * cell, (r - 1) * cell, PictureIndex(c, r));
  return img;
}

int sheet(const char* out) {
  const int zoom = 4, gap = 8;
  TImageList large(25), small(13);
  const int perRow = 12;
  // Rounds up, so that a last row that is not full still gets its space.
  const int rowsOut = (TImageList::Count + perRow - 1) / perRow;
  const int w = perRow * (25 * zoom + gap) + gap;
  // Each row holds the large picture, a gap, the small picture and two more gaps: 38 * 4 + 24 =
  // 176 pixels.
  const int h = rowsOut * ((25 + 13) * zoom + 3 * gap) + gap;
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 255));
  QPainter p(&img);
  for (int i = 0; i < TImageList::Count; ++i) {
    const int x = gap + (i % perRow) * (25 * zoom + gap);
    const int y = gap + (i / perRow) * ((25 + 13) * zoom + 3 * gap);
    p.drawImage(QRect(x, y, 25 * zoom, 25 * zoom), large.Picture(i).toImage());
    p.drawImage(QRect(x, y + 25 * zoom + gap, 13 * zoom, 13 * zoom), small.Picture(i).toImage());
    p.setPen(Qt::black);
    // The number fits beside the small picture: it starts at 56 and ends at 96, within the large
    // picture's 100.
    p.drawText(QRect(x + 13 * zoom + 4, y + 25 * zoom + gap, 40, 20), Qt::AlignLeft, QString::number(i));
  }
  return img.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// Stacks the four views with 10 pixels below each; the widest, 25 pixels at 2x, sets the width of
// 800.
int board(const char* out) {
  setUpSample();
  const QImage views[] = {boardImage(25, 1), boardImage(13, 1), boardImage(25, 2), boardImage(13, 2)};
  int w = 0, h = 0;
  for (const QImage& v : views) {
    w = std::max(w, v.width());
    h += v.height() + 10;
  }
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(0, 255, 255));
  QPainter p(&img);
  int y = 0;
  for (QImage v : views) {
    // Works on a copy of the view. With its ratio of 2 kept, a 2x view would be drawn at half its
    // pixel size.
    v.setDevicePixelRatio(1);
    p.drawImage(0, y, v);
    y += v.height() + 10;
  }
  return img.save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

// Stops at the first failure and leaves the files already written in place.
int icons(const char* folder) {
  const QString root = QString::fromLocal8Bit(folder) + QStringLiteral("/hicolor/");
  for (int size : IconSizes) {
    const QString dir = root + QStringLiteral("%1x%1/apps").arg(size);
    // Saving an image creates no folders, so the path is made first; mkpath also succeeds when it
    // already exists.
    if (!QDir().mkpath(dir) || !IconImage(size).save(dir + QStringLiteral("/orvandel.png"))) return 1;
  }
  if (!QDir().mkpath(root + QStringLiteral("scalable/apps"))) return 1;
  QFile svg(root + QStringLiteral("scalable/apps/orvandel.svg"));
  if (!svg.open(QIODevice::WriteOnly)) return 1;
  // A failed write returns -1, which counts as a failure here.
  return svg.write(IconSvg().toUtf8()) > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Pixmaps and text drawing need the application object, so it comes before any command.
  QGuiApplication app(argc, argv);
  if (argc >= 3 && std::strcmp(argv[1], "sheet") == 0) return sheet(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "board") == 0) return board(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "icons") == 0) return icons(argv[2]);
  std::fprintf(stderr, "usage: %s sheet|board OUT.png | icons FOLDER\n", argv[0]);
  // Exit codes: 0 for success, 1 for a failed write, 2 for wrong arguments.
  return 2;
}
