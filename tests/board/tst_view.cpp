// The board view in the main window: the status bar, the grid's geometry for the
// two cell sizes, the cells that fit the board area, and large fields.

#include <QtTest/QtTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <set>

#include "MainBoard.h"
#include "board/BoardView.h"
#include "board/Panel.h"
#include "common/TestMain.h"
#include "game/GameRecord.h"
#include "game/Rules.h"
#include "platform/Beep.h"
#include "platform/Cp1251Text.h"

using namespace boardtest;

namespace {
// The lands whose repaint the rules ask for one by one, and the beeps.
struct RequestSet : GameView {
  std::set<std::pair<int, int>> cells;  // grid cells
  int beeps = 0;
  void RepaintCell(int c, int r) override { cells.insert({c - 1, r - 1}); }
  void RefreshPanels() override {}
  void Beep() override { ++beeps; }
  void ShowWinner(std::uint8_t) override {}
};

// The cells the grid holds marked for repainting.
std::set<std::pair<int, int>> markedCells(const TStringGrid& grid) {
  std::set<std::pair<int, int>> out;
  for (int c = 0; c < grid.ColCount(); ++c)
    for (int r = 0; r < grid.RowCount(); ++r)
      if (grid.Marked(c, r)) out.insert({c, r});
  return out;
}

// The colour on the face of a panel, away from its bevels and text.
QColor face(QWidget* panel) {
  const QImage shot = panel->grab().toImage();
  return QColor(shot.pixel(4, shot.height() / 2));
}
}  // namespace

class TestBoardView : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void panels_data() {
    QTest::addColumn<bool>("blueToMove");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("turn");
    QTest::newRow("blue to move") << true << "Turn " << "Turn Anna";
    QTest::newRow("red to move") << false << "Turn " << "Turn Boris";
    QTest::newRow("russian prefix") << false << QStringLiteral("Ходит ") << QStringLiteral("Ходит Boris");
    QTest::newRow("cut at 28 characters") << true << "Turn of the player called " << "Turn of the player called An";
  }
  // The status bar shows the names, the counts, and whose move it is on the
  // mover's colour in white letters.
  void panels() {
    QFETCH(bool, blueToMove);
    QFETCH(QString, prefix);
    QFETCH(QString, turn);
    Board b("BBB.\n.BR.\n.RR.\n...R", true, blueToMove);
    TurnPrefix = prefix;
    Form1->repnt();
    Board::settle();
    QCOMPARE(Form1->Panel9->text(), QStringLiteral("Anna"));
    QCOMPARE(Form1->Panel10->text(), QStringLiteral("Boris"));
    QCOMPARE(Form1->Panel7->text(), QStringLiteral("4"));
    QCOMPARE(Form1->Panel8->text(), QStringLiteral("4"));
    QCOMPARE(Form1->Panel11->text(), turn);
    const QColor mover = blueToMove ? QColor(0, 0, 255) : QColor(255, 0, 0);
    QCOMPARE(face(Form1->Panel11), mover);
    QCOMPARE(Form1->Panel11->fontColor(), QColor(255, 255, 255));
    QCOMPARE(Form1->Panel9->fontColor(), QColor(0, 0, 255));
    QCOMPARE(Form1->Panel7->fontColor(), QColor(0, 0, 255));
    QCOMPARE(Form1->Panel8->fontColor(), QColor(255, 0, 0));
    QCOMPARE(Form1->Panel10->fontColor(), QColor(255, 0, 0));
    TurnPrefix = QStringLiteral("Turn ");
  }

  // A move brings the counts and the whose-move panel up to date at once.
  void panelsFollowTheMove() {
    Board b("....\n.BR.\n.RB.\n....");
    b.press(1, 1);
    QCOMPARE(Form1->Panel7->text(), QStringLiteral("3"));
    QCOMPARE(Form1->Panel8->text(), QStringLiteral("2"));
    QCOMPARE(Form1->Panel11->text(), QStringLiteral("Turn Boris"));
    Board::settle();
    QCOMPARE(face(Form1->Panel11), QColor(255, 0, 0));
  }

  void captureMarks_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("c");
    QTest::addColumn<int>("r");
    QTest::newRow("one land") << ".....\n..B..\n.BRB.\n.....\n....." << 3 << 4;
    QTest::newRow("pockets touching at a corner")
        << ".......\n..B....\n.BR....\n..B.B..\n...B...\n.......\n......." << 4 << 3;
    QTest::newRow("a pocket over several columns and rows, with holes of the mover")
        << "BBBBBBBB\nB.R..B.B\nB.B.R..B\nB..B...B\nBR...B.B\nBBBBB.BB\n........" << 6 << 6;
    QTest::newRow("pockets beside the edge of the field")
        << ".BBBBBB\nB.RBR.B\nBB.BBBB\n.B.B...\n.BBB..." << 1 << 2;
  }
  // The window takes the requests of a capture a column at a time: it marks exactly
  // the cells that the single requests would mark, and beeps as often.
  void captureMarks() {
    QFETCH(QString, before);
    QFETCH(int, c);
    QFETCH(int, r);
    RequestSet single;
    setPosition(before, true);
    GameRecord.SoundOn = 1;
    hod(single, c, r);
    QVERIFY(single.beeps > 1);  // the test captures something

    Board b(before);
    GameRecord.SoundOn = 1;
    QVERIFY(markedCells(*b.grid).empty());
    const int beeps = BeepCount();
    Form1->hod(c, r);
    QCOMPARE(BeepCount() - beeps, single.beeps);
    QCOMPARE(markedCells(*b.grid), single.cells);
    Board::settle();
    QCOMPARE(b.screenFault(), QString());
  }

  // Names are kept in the Cyrillic code page and shown as text.
  void cyrillicNames() {
    Board b("....\n.BR.\n.RB.\n....");
    GameRecord.BlueName.assign(ToCp1251(QStringLiteral("Игрок 1")));
    Form1->repnt();
    QCOMPARE(Form1->Panel9->text(), QStringLiteral("Игрок 1"));
  }

  void cellSize_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<int>("cell");
    QTest::newRow("large cells") << true << 25;
    QTest::newRow("small cells") << false << 13;
  }
  // The grid takes the field's size and the cell size, and shows each land in the
  // picture set of that size.
  void cellSize() {
    QFETCH(bool, large);
    QFETCH(int, cell);
    Board b("B.R.\n.BR.\n.RB.\n..R.\nBBB.", !large);
    GameRecord.LargeCells = large ? 1 : 0;
    Form1->repnt();
    Board::settle();
    QCOMPARE(b.grid->CellSize(), cell);
    QCOMPARE(b.grid->ColCount(), 4);
    QCOMPARE(b.grid->RowCount(), 5);
    QCOMPARE(b.grid->CellRect(3, 4), QRect(3 * cell, 4 * cell, cell, cell));
    QCOMPARE(b.screenFault(), QString());
  }

  void fit_data() {
    QTest::addColumn<bool>("large");
    QTest::addColumn<QSize>("window");
    QTest::newRow("large cells") << true << QSize(1024, 700);
    QTest::newRow("small cells") << false << QSize(1024, 700);
    QTest::newRow("large cells, smaller window") << true << QSize(700, 420);
    QTest::newRow("small cells, smaller window") << false << QSize(777, 431);
  }
  // The cells that fit across and down the board area fill it without scrolling;
  // one more column or row would not fit.
  void fit() {
    QFETCH(bool, large);
    QFETCH(QSize, window);
    Board b("....\n.BR.\n.RB.\n....");
    Form1->resize(window);
    Board::settle();
    const int cols = Form1->optcols(large), rows = Form1->optrows(large);
    const int cell = large ? 25 : 13;
    QVERIFY(cols * cell <= b.grid->width());
    QVERIFY((cols + 1) * cell > b.grid->width());
    QVERIFY(rows * cell <= b.grid->height());
    QVERIFY((rows + 1) * cell > b.grid->height());
    NewGame g;
    g.Cols = cols;
    g.Rows = rows;
    newpos(g);
    GameRecord.LargeCells = large ? 1 : 0;
    Form1->repnt();
    Board::settle();
    QVERIFY(!b.grid->horizontalScrollBar()->isVisible());
    QVERIFY(!b.grid->verticalScrollBar()->isVisible());
  }

  // The largest field at small cells is 3302 pixels square and scrolls both ways;
  // scrolled to the far corner it shows the last lands.
  void largestField() {
    Board b("....\n.BR.\n.RB.\n....", false);
    NewGame g;
    g.Cols = 254;
    g.Rows = 254;
    newpos(g);
    GameRecord.LargeCells = 0;
    GameRecord.Cells[254][254] = BlueLand;
    --GameRecord.FreeLands;
    ++GameRecord.BlueLands;
    Form1->repnt();
    Board::settle();
    QScrollBar* h = b.grid->horizontalScrollBar();
    QScrollBar* v = b.grid->verticalScrollBar();
    QVERIFY(h->isVisible());
    QVERIFY(v->isVisible());
    QCOMPARE(h->maximum() + b.grid->viewport()->width(), 3302);
    QCOMPARE(v->maximum() + b.grid->viewport()->height(), 3302);
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    Board::settle();
    b.grid->SetCurrent(0, 0);
    const QImage shot = b.grid->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect last = b.grid->CellRect(253, 253);
    QCOMPARE(last.bottomRight(), QPoint(b.grid->viewport()->width() - 1, b.grid->viewport()->height() - 1));
    QCOMPARE(shot.copy(last), Form1->ImageList2.Picture(15).toImage().convertToFormat(QImage::Format_RGB32));
  }
};
ORV_TEST(TestBoardView)

#include "tst_view.moc"
