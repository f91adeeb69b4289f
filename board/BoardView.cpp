#include "board/BoardView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "app/Unit1.h"
#include "board/CellSizes.h"
#include "game/GameRecord.h"
#include "game/PictureIndex.h"
#include "platform/Cp1251Text.h"
#include "setup/Settings.h"

#include <deque>

QString TurnPrefix;

namespace {

// ---- the marks over a land's picture ----
//
// The last move: a bright magenta ring inside the land (rimmed where it is large), its middle
// open, so that the land's own picture shows around and through it; round, so that it
// is never taken for the square dotted focus frame along the land's edge, and of a
// colour that no picture has, so that it stands out on blue, red and free land alike. The hint:
// a disc of the colour of the side to move with a white rim on the free land, where
// that side's land would stand.
enum class Mark { LastMove, BlueHint, RedHint };

const QColor LastMoveColour(255, 40, 255);

struct MarkedPicture {
  const TImageList* set;
  int index;
  qreal dpr;
  Mark mark;
  QImage image;
};

void drawMark(QImage& img, Mark mark) {
  const qreal size = img.width();  // device pixels
  const QPointF middle(size / 2.0, size / 2.0);
  const qreal rim = std::max(1.0, std::round(size / LargeCell));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  if (mark == Mark::LastMove) {
    // A magenta band, a colour that no picture has; on a large land between a white
    // rim outside and a black one inside, on a small one alone, so that the land's
    // middle stays open.
    const qreal band = std::max(2.0, std::round(size * 0.12));
    const bool rims = size >= 20;
    const qreal radius = size * 0.40 - band / 2 - (rims ? rim : 0);
    p.setBrush(Qt::NoBrush);
    if (rims) {
      p.setPen(QPen(Qt::white, band + 2 * rim));
      p.drawEllipse(middle, radius + rim / 2, radius + rim / 2);
      p.setPen(QPen(Qt::black, band + rim));
      p.drawEllipse(middle, radius - rim / 2, radius - rim / 2);
    }
    p.setPen(QPen(LastMoveColour, band));
    p.drawEllipse(middle, radius, radius);
    return;
  }
  const QColor side = mark == Mark::BlueHint ? QColor(32, 72, 208) : QColor(208, 32, 32);
  const qreal radius = size * 0.30;
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawEllipse(middle, radius + 2 * rim, radius + 2 * rim);
  p.setBrush(Qt::white);
  p.drawEllipse(middle, radius + rim, radius + rim);
  p.setBrush(side);
  p.drawEllipse(middle, radius, radius);
}

// The picture with a mark over it, drawn once for each picture, ratio and mark.
const QImage& markedPicture(const TImageList& set, int index, qreal dpr, Mark mark) {
  static std::deque<MarkedPicture> drawn;  // a deque: what was returned stays where it is
  for (const MarkedPicture& m : drawn)
    if (m.set == &set && m.index == index && m.dpr == dpr && m.mark == mark) return m.image;
  const QImage& plain = set.Tile(index, dpr);
  QImage img = plain.copy();
  img.setDevicePixelRatio(1);
  drawMark(img, mark);
  img.setDevicePixelRatio(plain.devicePixelRatio());
  drawn.push_back({&set, index, dpr, mark, std::move(img)});
  return drawn.back().image;
}

// Whether field land (c, r) has a picture: only a position that breaks the rules'
// invariants holds a land without one, which is drawn black.
bool hasPicture(int c, int r) {
  const std::uint8_t v = GameRecord.Cells[c][r];
  return FillMarks[c][r] == 0 || (v >= BlueLand && v <= FreeLand);
}

}  // namespace

void TForm1::DrawGrid1DrawCell(QPainter& canvas, int ACol, int ARow, const QRect& Rect) {
  const int c = ACol + 1, r = ARow + 1;
  if (!hasPicture(c, r)) {
    canvas.fillRect(Rect, Qt::black);
    return;
  }
  const TImageList& set = GameRecord.LargeCells == 1 ? ImageList1 : ImageList2;
  const Land land{c, r};
  if (land == HintLand || (land == LastMove && Settings::MarkLastMove())) {
    const qreal dpr = canvas.device() ? canvas.device()->devicePixelRatioF() : 1.0;
    canvas.drawImage(QRectF(Rect.left(), Rect.top(), set.Size(), set.Size()), DrawGrid1CellImage(ACol, ARow, dpr));
    return;
  }
  set.Draw(canvas, Rect.left(), Rect.top(), PictureIndex(c, r));
}

const QImage& TForm1::DrawGrid1CellImage(int ACol, int ARow, qreal dpr) {
  static const QImage none;  // the grid paints a cell without a picture black
  const int c = ACol + 1, r = ARow + 1;
  if (!hasPicture(c, r)) return none;
  const TImageList& set = GameRecord.LargeCells == 1 ? ImageList1 : ImageList2;
  const int index = PictureIndex(c, r);
  const Land land{c, r};
  if (land == HintLand) return markedPicture(set, index, dpr, GameRecord.BlueToMove == 1 ? Mark::BlueHint : Mark::RedHint);
  if (land == LastMove && Settings::MarkLastMove()) return markedPicture(set, index, dpr, Mark::LastMove);
  return set.Tile(index, dpr);
}

void TForm1::SetLastMove(const Land& land) {
  if (land == LastMove) return;
  if (LastMove.col > 0) StringGrid1->InvalidateCell(LastMove.col - 1, LastMove.row - 1);
  LastMove = land;
  if (LastMove.col > 0) StringGrid1->InvalidateCell(LastMove.col - 1, LastMove.row - 1);
}

void TForm1::SetHint(const Land& land) {
  if (land == HintLand) return;
  if (HintLand.col > 0) StringGrid1->InvalidateCell(HintLand.col - 1, HintLand.row - 1);
  HintLand = land;
  if (HintLand.col > 0) StringGrid1->InvalidateCell(HintLand.col - 1, HintLand.row - 1);
}

void TForm1::Markthelastmove1Click() {
  Settings::SetMarkLastMove(Markthelastmove1->isChecked());
  if (LastMove.col > 0) StringGrid1->InvalidateCell(LastMove.col - 1, LastMove.row - 1);
}

void TForm1::repnt() {
  StringGrid1->SetCellSize(CellPixels(GameRecord.LargeCells == 1));
  Panel9->setText(FromCp1251(GameRecord.BlueName.str()));
  Panel10->setText(FromCp1251(GameRecord.RedName.str()));
  repnls();
  StringGrid1->SetColCount(GameRecord.ColCount);
  StringGrid1->SetRowCount(GameRecord.RowCount);
  StringGrid1->InvalidateAll();
}

void TForm1::repnls() {
  Panel7->setText(QString::number(GameRecord.BlueLands));
  Panel8->setText(QString::number(GameRecord.RedLands));
  const bool blue = GameRecord.BlueToMove == 1;
  const QString name = FromCp1251(blue ? GameRecord.BlueName.str() : GameRecord.RedName.str());
  Panel11->setText((TurnPrefix + name).left(28));
  Panel11->setColor(blue ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

int TForm1::optcols(bool large) const { return StringGrid1->width() / CellPixels(large); }

int TForm1::optrows(bool large) const { return StringGrid1->height() / CellPixels(large); }
