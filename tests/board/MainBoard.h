#pragma once

// The main window with a position of the test's own on its board.

#include <QtTest/QtTest>
#include <QtGui/QBackingStore>
#include <QtWidgets/QApplication>

#include <memory>

#include "BoardFixtures.h"
#include "WindowFixture.h"
#include "app/Unit1.h"
#include "game/PictureIndex.h"

namespace boardtest {

struct Board {
  std::unique_ptr<WindowFixture> fx{new WindowFixture};
  TStringGrid* grid = Form1->StringGrid1;

  explicit Board(const QString& text, bool large = true, bool blueToMove = true) {
    QApplication::setActiveWindow(Form1);
    setPosition(text, blueToMove);
    GameRecord.LargeCells = large ? 1 : 0;
    GameRecord.BlueName.assign("Anna");
    GameRecord.RedName.assign("Boris");
    GameRecord.SoundOn = 0;
    Form1->endDefaultGameFit();
    Form1->repnt();
    grid->SetCurrent(0, 0);
    grid->setFocus();
    settle();
  }

  static void settle() {
    QApplication::processEvents();
    QTest::qWait(20);
  }

  int cell() const { return grid->CellSize(); }
  // The middle of field land (c, r) in the grid's viewport.
  QPoint at(int c, int r) const { return grid->CellRect(c - 1, r - 1).center(); }
  void press(int c, int r, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(grid->viewport(), b, {}, at(c, r)); }
  void key(Qt::Key k) { QTest::keyClick(grid, k); }
  // Moves the current cell with the arrow keys, from where it is to field land (c, r).
  void walkTo(int c, int r) {
    while (grid->Col() < c - 1) key(Qt::Key_Right);
    while (grid->Col() > c - 1) key(Qt::Key_Left);
    while (grid->Row() < r - 1) key(Qt::Key_Down);
    while (grid->Row() > r - 1) key(Qt::Key_Up);
  }

  // What the screen shows of the board's viewport, in device pixels: the window's
  // own image as the paints so far have left it (nothing painted afresh).
  QImage screen() const {
    QWidget* vp = grid->viewport();
    QPaintDevice* device = Form1->backingStore()->paintDevice();
    if (!device || device->devType() != QInternal::Image) return {};
    const QImage& image = *static_cast<QImage*>(device);
    const qreal d = image.devicePixelRatio();
    const QPoint at = vp->mapTo(Form1, QPoint(0, 0));
    const QRect r(QPoint(qRound(at.x() * d), qRound(at.y() * d)),
                  QPoint(qRound((at.x() + vp->width()) * d) - 1, qRound((at.y() + vp->height()) * d) - 1));
    QImage out = image.copy(r).convertToFormat(QImage::Format_RGB32);
    out.setDevicePixelRatio(1);
    return out;
  }
  // Whether what the screen shows differs from what a paint of the whole board
  // shows: empty when it is the same.
  QString staleScreen() const {
    settle();
    const QImage shown = screen();
    grid->viewport()->update();
    settle();
    const QImage fresh = screen();
    if (shown.isNull() || shown.size() != fresh.size()) return QStringLiteral("no screen to compare");
    for (int y = 0; y < shown.height(); ++y)
      for (int x = 0; x < shown.width(); ++x)
        if (shown.pixel(x, y) != fresh.pixel(x, y))
          return QStringLiteral("device pixel %1,%2 differs from a fresh paint").arg(x).arg(y);
    return {};
  }

  // Compares every land on the screen with the picture its state asks for, with the
  // last move's or the hint's mark over it where one stands; the current cell is left
  // out, as it carries the focus frame, and so are lands not wholly in view.
  QString screenFault() const {
    const QImage shot = grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TImageList& set = GameRecord.LargeCells == 1 ? Form1->ImageList1 : Form1->ImageList2;
    for (int c = 1; c <= GameRecord.ColCount; ++c)
      for (int r = 1; r <= GameRecord.RowCount; ++r) {
        if (c - 1 == grid->Col() && r - 1 == grid->Row()) continue;
        const QRect rect = grid->CellRect(c - 1, r - 1);
        if (!grid->viewport()->rect().contains(rect)) continue;
        const bool marked = Form1->HintLand == Land{c, r} || Form1->LastMove == Land{c, r};
        const QImage plain = set.Picture(PictureIndex(c, r)).toImage().convertToFormat(QImage::Format_RGB32);
        QImage want = Form1->DrawGrid1CellImage(c - 1, r - 1, 1.0).convertToFormat(QImage::Format_RGB32);
        want.setDevicePixelRatio(1);
        if (!marked && want != plain) return QStringLiteral("land %1,%2 is marked").arg(c).arg(r);
        if (shot.copy(rect) != want) return QStringLiteral("land %1,%2 does not show picture %3").arg(c).arg(r).arg(PictureIndex(c, r));
      }
    return {};
  }
};

}  // namespace boardtest
