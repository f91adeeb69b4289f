// The board at the screen's pixel ratio, fractional ones included (the test command
// runs this class at 1.25, 1.5 and 1.75 too): every land is a whole block of device
// pixels showing its picture, and what moves, captures, the focus frame and scrolls
// leave on the screen is exactly what a paint of the whole board shows.

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <memory>

#include "MainBoard.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"

using namespace boardtest;

namespace {

// A field with a realm of blue to capture red in, and free land around.
QString field(int cols, int rows) {
  QString text;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const bool wall = (c == 3 || c == 12) && r >= 3 && r <= 10;
      const bool across = (r == 3 || r == 10) && c >= 3 && c <= 12;
      const bool inside = c > 3 && c < 12 && r > 3 && r < 10;
      text += wall || across ? (c == 12 && r == 6 ? QLatin1Char('.') : QLatin1Char('B'))
              : inside       ? ((c + r) % 4 ? QLatin1Char('R') : QLatin1Char('.'))
                             : QLatin1Char('.');
    }
    text += QLatin1Char('\n');
  }
  return text;
}

}  // namespace

class TestScaledBoard : public QObject {
  Q_OBJECT
  std::unique_ptr<Board> b;

  qreal ratio() const { return b->grid->viewport()->devicePixelRatioF(); }

  // Every land wholly in view shows its picture as a block of whole device pixels at
  // its place: the cell's device size times its column and row, less the scroll.
  QString blockFault() const {
    Board::settle();
    const QImage shown = b->screen();
    const int device = b->grid->DeviceCell();
    const qreal d = ratio();
    const QPoint scroll(qRound(b->grid->horizontalScrollBar()->value() * d), qRound(b->grid->verticalScrollBar()->value() * d));
    for (int c = 1; c <= GameRecord.ColCount; ++c)
      for (int r = 1; r <= GameRecord.RowCount; ++r) {
        const QRect at((c - 1) * device - scroll.x(), (r - 1) * device - scroll.y(), device, device);
        if (!shown.rect().contains(at) || (c - 1 == b->grid->Col() && r - 1 == b->grid->Row())) continue;
        QImage want = Form1->DrawGrid1CellImage(c - 1, r - 1, d).convertToFormat(QImage::Format_RGB32);
        want.setDevicePixelRatio(1);
        if (want.size() != at.size()) return QStringLiteral("the picture of land %1,%2 is not %3 pixels square").arg(c).arg(r).arg(device);
        if (shown.copy(at) != want) return QStringLiteral("land %1,%2 does not show its picture").arg(c).arg(r);
      }
    return {};
  }

 private slots:
  void init() { resetGameState(); }
  void cleanup() { b.reset(); }

  void afterMovesCapturesAndScrolls_data() {
    QTest::addColumn<bool>("large");
    QTest::newRow("25 px") << true;
    QTest::newRow("13 px") << false;
  }
  void afterMovesCapturesAndScrolls() {
    QFETCH(bool, large);
    b = std::make_unique<Board>(field(60, 40), large);
    QCOMPARE(b->grid->DeviceCell(), int((large ? 25 : 13) * ratio()));
    QCOMPARE(blockFault(), QString());
    QCOMPARE(b->staleScreen(), QString());
    // The focus frame moved about with the keys, and moves pressed.
    for (Qt::Key k : {Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left}) b->key(k);
    QCOMPARE(b->staleScreen(), QString());
    b->press(2, 2);
    b->press(20, 5);
    QCOMPARE(b->staleScreen(), QString());
    // The capture of the realm: blue closes its wall.
    b->press(12, 6);
    QCOMPARE(int(GameRecord.Cells[5][5]), int(BlueLand));
    QCOMPARE(b->staleScreen(), QString());
    b->grid->SetCurrent(0, 39);
    QCOMPARE(blockFault(), QString());
    // Undo and Redo of it.
    Form1->Undo1Click();
    QCOMPARE(b->staleScreen(), QString());
    Form1->Redo1Click();
    QCOMPARE(b->staleScreen(), QString());
    QCOMPARE(blockFault(), QString());
    // Scrolls of part cells, both ways.
    QScrollBar* h = b->grid->horizontalScrollBar();
    QScrollBar* v = b->grid->verticalScrollBar();
    for (const QPoint step : {QPoint(7, 0), QPoint(0, 5), QPoint(3, 3), QPoint(400, 0), QPoint(-11, -2)}) {
      h->setValue(h->value() + step.x());
      v->setValue(v->value() + step.y());
      QCOMPARE(b->staleScreen(), QString());
      QCOMPARE(blockFault(), QString());
    }
  }

  // A press on a land plays that land at every ratio, up to the last pixel of the
  // field, and a press beside it plays nothing.
  void pressesHitTheirLands() {
    b = std::make_unique<Board>(QStringLiteral("........\n........\n...BR...\n...RB...\n........\n........"), true);
    const int device = b->grid->DeviceCell();
    const qreal d = ratio();
    // The middle of land (8, 6) in logical pixels, and a point just beyond the field.
    const QPoint middle(int((7 * device + device / 2) / d), int((5 * device + device / 2) / d));
    QTest::mouseClick(b->grid->viewport(), Qt::LeftButton, {}, middle);
    QCOMPARE(int(GameRecord.Cells[8][6]), int(BlueLand));
    const QPoint beyond(int(std::ceil(8 * device / d)) + 1, 5);
    const QByteArray before(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord));
    QTest::mouseClick(b->grid->viewport(), Qt::LeftButton, {}, beyond);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(&GameRecord), int(sizeof GameRecord)), before);
  }
};
ORV_TEST(TestScaledBoard)

#include "tst_scaled.moc"
