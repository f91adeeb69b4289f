#include "board/BoardView.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>

#include "app/Unit1.h"
#include "game/GameRecord.h"
#include "game/PictureIndex.h"
#include "platform/Cp1251Text.h"

QString TurnPrefix;

namespace {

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
  (GameRecord.LargeCells == 1 ? ImageList1 : ImageList2).Draw(canvas, Rect.left(), Rect.top(), PictureIndex(c, r));
}

const QImage& TForm1::DrawGrid1CellImage(int ACol, int ARow, qreal dpr) {
  static const QImage none;  // the grid paints a cell without a picture black
  const int c = ACol + 1, r = ARow + 1;
  if (!hasPicture(c, r)) return none;
  return (GameRecord.LargeCells == 1 ? ImageList1 : ImageList2).Tile(PictureIndex(c, r), dpr);
}

void TForm1::repnt() {
  StringGrid1->SetCellSize(GameRecord.LargeCells == 1 ? 25 : 13);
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

int TForm1::optcols(bool large) const { return StringGrid1->width() / (large ? 25 : 13); }

int TForm1::optrows(bool large) const { return StringGrid1->height() / (large ? 25 : 13); }
