// The board's grid on its own: scrolling, deferred painting of marked cells, the
// focus frame, and the current cell under keys and mouse presses.

#include <QtTest/QtTest>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtCore/QDir>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QScrollBar>

#include <set>

#include "board/StringGrid.h"
#include "common/TestMain.h"

namespace {

// A grid in a window of its own whose cells are painted in a colour of their own
// and recorded as they are painted.
struct GridFixture {
  TStringGrid grid;
  std::set<std::pair<int, int>> drawn;
  std::vector<Qt::MouseButton> presses;
  std::vector<char> keys;

  static QColor colourOf(int c, int r) { return QColor(40 + (c * 37) % 200, 40 + (r * 53) % 200, 90); }

  GridFixture(int cols, int rows, int cell, QSize size = QSize(400, 300)) {
    grid.SetColCount(cols);
    grid.SetRowCount(rows);
    grid.SetCellSize(cell);
    grid.OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) {
      drawn.insert({c, r});
      p.fillRect(rect, colourOf(c, r));
    };
    grid.OnMouseDown = [this](Qt::MouseButton b, const QPoint&) { presses.push_back(b); };
    grid.OnKeyPress = [this](char k) { keys.push_back(k); };
    grid.resize(size);
    grid.show();
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    if (!QTest::qWaitForWindowExposed(&grid)) qWarning("grid not exposed");
    settle();
  }

  void settle() {
    QApplication::processEvents();
    QTest::qWait(20);
    drawn.clear();
  }

  QPoint centreOf(int c, int r) const { return grid.CellRect(c, r).center(); }
};

// Five cell pictures at the screen's pixel ratio, each a colour of its own crossed
// by a line of another, so that a picture copied shifted or cut shows.
std::vector<QImage> cellPictures(int cell) {
  const qreal dpr = QApplication::primaryScreen()->devicePixelRatio();
  std::vector<QImage> tiles;
  for (int k = 0; k < 5; ++k) {
    QImage img(int(cell * dpr), int(cell * dpr), QImage::Format_RGB32);
    img.fill(QColor(40 * k, 255 - 40 * k, (97 * k) % 256));
    for (int i = 0; i < img.width(); ++i) img.setPixel(i, (i * 3) % img.height(), qRgb(k * 50, 0, 200));
    img.setDevicePixelRatio(dpr);
    tiles.push_back(img);
  }
  return tiles;
}

}  // namespace

class TestStringGrid : public QObject {
  Q_OBJECT
 private slots:
  void scrolling_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("cell");
    QTest::addColumn<bool>("across");
    QTest::addColumn<bool>("down");
    QTest::newRow("254 x 254 at 13 px") << 254 << 254 << 13 << true << true;
    QTest::newRow("254 x 254 at 25 px") << 254 << 254 << 25 << true << true;
    QTest::newRow("fits the space") << 12 << 8 << 25 << false << false;
    QTest::newRow("wider than the space") << 60 << 8 << 25 << true << false;
    QTest::newRow("higher than the space") << 8 << 60 << 13 << false << true;
  }
  // The grid scrolls exactly as far as the field reaches beyond the space.
  void scrolling() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, cell);
    QFETCH(bool, across);
    QFETCH(bool, down);
    GridFixture f(cols, rows, cell);
    QScrollBar* h = f.grid.horizontalScrollBar();
    QScrollBar* v = f.grid.verticalScrollBar();
    const QSize vp = f.grid.viewport()->size();
    QCOMPARE(h->isVisible(), across);
    QCOMPARE(v->isVisible(), down);
    QCOMPARE(h->maximum(), std::max(0, cols * cell - vp.width()));
    QCOMPARE(v->maximum(), std::max(0, rows * cell - vp.height()));

    // Scrolled to the far corner, the last land lies against the far edges and is
    // painted where it shows.
    h->setValue(h->maximum());
    v->setValue(v->maximum());
    f.settle();
    f.grid.viewport()->update();
    QTRY_VERIFY(f.drawn.count({cols - 1, rows - 1}) == 1);
    const QRect last = f.grid.CellRect(cols - 1, rows - 1);
    if (across) QCOMPARE(last.right(), vp.width() - 1);
    if (down) QCOMPARE(last.bottom(), vp.height() - 1);
    const QImage shot = f.grid.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(last.center())), GridFixture::colourOf(cols - 1, rows - 1));
  }

  // A cell marked for repainting is painted when the event loop runs, not at once,
  // and then only the marked cells are painted.
  void deferredRepaint() {
    GridFixture f(30, 30, 25);
    f.grid.InvalidateCell(1, 1);
    f.grid.InvalidateCell(10, 9);
    QVERIFY(f.drawn.empty());
    QTRY_VERIFY(!f.drawn.empty());
    QApplication::processEvents();
    const std::set<std::pair<int, int>> marked{{1, 1}, {10, 9}};
    QCOMPARE(f.drawn, marked);
  }

  // Many marks at once, far apart, near together and beyond the visible part: the
  // visible ones are painted, once each, and those beyond are painted, as they are
  // then, when they come into view.
  void manyMarks() {
    GridFixture f(254, 254, 13, QSize(400, 300));
    std::set<std::pair<int, int>> marked;
    for (int c = 2; c < 20; ++c)
      for (int r = 3; r < 15; ++r) {
        f.grid.InvalidateCell(c, r);
        f.grid.InvalidateCell(c, r);  // twice is harmless
        marked.insert({c, r});
      }
    for (int k = 0; k < 12; ++k) {  // a diagonal: separate stretches in every column
      f.grid.InvalidateCell(22 + k, 2 * k);
      marked.insert({22 + k, 2 * k});
    }
    f.grid.InvalidateCell(200, 200);  // out of view
    QTRY_VERIFY(!f.drawn.empty());
    QApplication::processEvents();
    const QRect view = f.grid.viewport()->rect();
    for (const auto& cell : marked)
      if (view.intersects(f.grid.CellRect(cell.first, cell.second)))
        QVERIFY2(f.drawn.count(cell), qPrintable(QStringLiteral("%1,%2").arg(cell.first).arg(cell.second)));
    QVERIFY(!f.drawn.count({200, 200}));
    QVERIFY(!f.drawn.count({21, 0}));
    f.drawn.clear();
    f.grid.SetCurrent(200, 200);
    QTRY_VERIFY(f.drawn.count({200, 200}) == 1);
  }

  // Cells given as pixels show exactly what the same pictures painted one by one
  // show, after a repaint of everything, after marks and after every kind of scroll.
  void picturesAsPixels() {
    const int cell = 13;
    const std::vector<QImage> tiles = cellPictures(cell);
    auto pick = [](int c, int r) { return (c * 7 + r * 3) % 5; };
    GridFixture pixels(254, 254, cell), painted(254, 254, cell);
    pixels.grid.OnCellImage = [&](int c, int r, qreal) -> const QImage& { return tiles[std::size_t(pick(c, r))]; };
    painted.grid.OnDrawCell = [&](QPainter& p, int c, int r, const QRect& rect) {
      p.drawImage(rect.topLeft(), tiles[std::size_t(pick(c, r))]);
    };
    for (auto* f : {&pixels, &painted}) f->grid.clearFocus();  // no focus frame on either
    auto same = [&](const char* when) {
      pixels.settle();
      painted.settle();
      const QImage a = pixels.grid.grab().toImage(), b = painted.grid.grab().toImage();
      QVERIFY2(a == b, when);
    };
    pixels.grid.InvalidateAll();
    same("after a repaint");
    for (auto* f : {&pixels, &painted}) f->grid.InvalidateCell(3, 4);
    same("after a mark");
    for (const QPoint step : {QPoint(13, 0), QPoint(0, 40), QPoint(-7, -3), QPoint(3000, 3000), QPoint(-3000, 0)}) {
      for (auto* f : {&pixels, &painted}) {
        f->grid.horizontalScrollBar()->setValue(f->grid.horizontalScrollBar()->value() + step.x());
        f->grid.verticalScrollBar()->setValue(f->grid.verticalScrollBar()->value() + step.y());
      }
      same("after a scroll");
    }
  }

  // Cells written straight into the window's own image show exactly what the same
  // cells put together a band at a time and then copied show, on the screen: after a
  // repaint, after marks of single cells, and after scrolls that leave strips of
  // part cells to paint (both windows at the same place, one above the other). A
  // large window has its larger areas copied by two threads.
  void picturesStraightIntoTheWindow_data() {
    QTest::addColumn<int>("cell");
    QTest::addColumn<QSize>("size");
    QTest::newRow("13 px") << 13 << QSize(410, 290);
    QTest::newRow("25 px") << 25 << QSize(410, 290);
    QTest::newRow("13 px, two threads") << 13 << QSize(700, 500);
    QTest::newRow("25 px, two threads") << 25 << QSize(700, 500);
  }
  void picturesStraightIntoTheWindow() {
    QFETCH(int, cell);
    QFETCH(QSize, size);
    const std::vector<QImage> tiles = cellPictures(cell);
    auto pick = [](int c, int r) { return (c * 7 + r * 3) % 5; };
    GridFixture direct(254, 254, cell, size), banded(254, 254, cell, size);
    banded.grid.DirectPaint = false;
    for (auto* f : {&direct, &banded}) {
      f->grid.OnCellImage = [&](int c, int r, qreal) -> const QImage& { return tiles[std::size_t(pick(c, r))]; };
      f->grid.clearFocus();
    }
    auto screen = [](GridFixture& f) {
      return QApplication::primaryScreen()->grabWindow(f.grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    auto same = [&](const char* when) {
      direct.settle();
      banded.settle();
      const QImage a = screen(direct), b = screen(banded);
      QVERIFY2(!a.isNull() && a.size() == b.size(), when);
      QVERIFY2(a == b, when);
    };
    for (auto* f : {&direct, &banded}) f->grid.InvalidateAll();
    same("after a repaint");
    QVERIFY(direct.grid.Counts().cellsDirect > 0);
    QCOMPARE(banded.grid.Counts().cellsDirect, 0LL);
    QCOMPARE(direct.grid.Counts().sharedCopies > 0, size.width() >= 700);
    for (auto* f : {&direct, &banded}) {
      f->grid.InvalidateCell(3, 4);
      f->grid.InvalidateCell(9, 1);
    }
    same("after marks");
    for (const QPoint step : {QPoint(3, 0), QPoint(0, 5), QPoint(-7, -3), QPoint(cell * 4 + 1, 2), QPoint(3000, 3000),
                              QPoint(-3000, 0), QPoint(1, 1), QPoint(0, -3000), QPoint(3000, 0)}) {
      for (auto* f : {&direct, &banded}) {
        f->grid.horizontalScrollBar()->setValue(f->grid.horizontalScrollBar()->value() + step.x());
        f->grid.verticalScrollBar()->setValue(f->grid.verticalScrollBar()->value() + step.y());
      }
      same("after a scroll");
    }
  }

  // A scroll up or down repaints the cells that show and leaves the ground beyond
  // the last column as it is; a scroll sideways leaves the ground below the last
  // row. What the screen shows is what a repaint of everything shows.
  void scrollLeavesTheGroundBeyondTheField_data() {
    QTest::addColumn<QSize>("field");
    QTest::addColumn<QPoint>("step");
    QTest::newRow("narrow field, down") << QSize(20, 254) << QPoint(0, 13 * 40 + 5);
    QTest::newRow("narrow field, up") << QSize(20, 254) << QPoint(0, -7);
    QTest::newRow("low field, right") << QSize(254, 12) << QPoint(13 * 30 + 2, 0);
  }
  void scrollLeavesTheGroundBeyondTheField() {
    QFETCH(QSize, field);
    QFETCH(QPoint, step);
    GridFixture f(field.width(), field.height(), 13);
    f.grid.clearFocus();
    f.grid.horizontalScrollBar()->setValue(13 * 3);
    f.grid.verticalScrollBar()->setValue(13 * 3);
    f.settle();
    struct PaintWatch : QObject {
      QRegion painted;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
      }
    } watch;
    f.grid.viewport()->installEventFilter(&watch);
    f.grid.horizontalScrollBar()->setValue(f.grid.horizontalScrollBar()->value() + step.x());
    f.grid.verticalScrollBar()->setValue(f.grid.verticalScrollBar()->value() + step.y());
    f.settle();
    f.grid.viewport()->removeEventFilter(&watch);
    const QRect field_ = QRect(0, 0, field.width() * 13, field.height() * 13)
                             .translated(-f.grid.horizontalScrollBar()->value(), -f.grid.verticalScrollBar()->value());
    QCOMPARE(watch.painted, QRegion(field_.intersected(f.grid.viewport()->rect())));
    auto screen = [&] {
      return QApplication::primaryScreen()->grabWindow(f.grid.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = screen();
    f.grid.InvalidateAll();
    f.settle();
    QCOMPARE(shown, screen());
  }

  // Painting a board as tall as a large screen, its scroll bars included, in a main
  // window as the program's, starts no threads (Qt's painter hands fills of many
  // lines to a pool of threads).
  void tallBoardStartsNoThreads() {
    auto threads = [] { return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    QMainWindow window;
    auto* grid = new TStringGrid;
    grid->SetColCount(254);
    grid->SetRowCount(254);
    grid->SetCellSize(13);
    window.setCentralWidget(grid);
    window.resize(1200, 2160);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    const auto before = threads();
    for (int k = 0; k < 6; ++k) {
      grid->verticalScrollBar()->setValue(k % 2 ? 0 : 5000);
      grid->InvalidateCell(3, k);
      QApplication::processEvents();
    }
    grid->InvalidateAll();
    QTest::qWait(50);
    QCOMPARE(threads(), before);
  }

  // A repaint of the whole grid paints the visible cells and no others.
  void repaintPaintsVisibleCellsOnly() {
    GridFixture f(200, 200, 13);
    f.grid.horizontalScrollBar()->setValue(13 * 50);
    f.grid.verticalScrollBar()->setValue(13 * 70 + 6);
    f.settle();
    f.grid.InvalidateAll();
    QTRY_VERIFY(!f.drawn.empty());
    QApplication::processEvents();
    const QSize vp = f.grid.viewport()->size();
    std::set<std::pair<int, int>> visible;
    for (int c = 50; c * 13 < 13 * 50 + vp.width(); ++c)
      for (int r = 70; r * 13 < 13 * 70 + 6 + vp.height(); ++r) visible.insert({c, r});
    QCOMPARE(f.drawn, visible);
  }

  // The ground beyond the last column and row is aqua.
  void aquaGround() {
    GridFixture f(5, 4, 25);
    const QImage shot = f.grid.viewport()->grab().toImage();
    QCOMPARE(QColor(shot.pixel(5 * 25 + 3, 10)), QColor(0, 255, 255));
    QCOMPARE(QColor(shot.pixel(10, 4 * 25 + 3)), QColor(0, 255, 255));
    QCOMPARE(QColor(shot.pixel(shot.width() - 1, shot.height() - 1)), QColor(0, 255, 255));
    QCOMPARE(QColor(shot.pixel(30, 30)), GridFixture::colourOf(1, 1));
  }

  // While the grid has the keyboard focus, a dotted frame of black and white
  // pixels marks the current cell; without the focus the cell shows plain.
  void focusFrame() {
    GridFixture f(10, 10, 25);
    f.grid.SetCurrent(2, 3);
    QTRY_VERIFY(f.grid.hasFocus());
    QTest::qWait(20);
    QImage shot = f.grid.viewport()->grab().toImage();
    const QRect r = f.grid.CellRect(2, 3);
    int black = 0, white = 0;
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y : {r.top(), r.bottom()}) {
        black += shot.pixel(x, y) == qRgb(0, 0, 0);
        white += shot.pixel(x, y) == qRgb(255, 255, 255);
      }
    QVERIFY(black >= 20);
    QVERIFY(white >= 20);
    QCOMPARE(QColor(shot.pixel(r.center())), GridFixture::colourOf(2, 3));

    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    other.setFocus();
    f.grid.clearFocus();
    QTRY_VERIFY(!f.grid.hasFocus());
    QTest::qWait(20);
    shot = f.grid.viewport()->grab().toImage();
    for (int x = r.left(); x <= r.right(); ++x)
      QCOMPARE(QColor(shot.pixel(x, r.top())), GridFixture::colourOf(2, 3));
  }

  void keys_data() {
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expCol");
    QTest::addColumn<int>("expRow");
    QTest::addColumn<int>("pages");  // whole pages of rows added to expRow
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    QTest::newRow("right") << 3 << 3 << int(Qt::Key_Right) << none << 4 << 3 << 0;
    QTest::newRow("left") << 3 << 3 << int(Qt::Key_Left) << none << 2 << 3 << 0;
    QTest::newRow("up") << 3 << 3 << int(Qt::Key_Up) << none << 3 << 2 << 0;
    QTest::newRow("down") << 3 << 3 << int(Qt::Key_Down) << none << 3 << 4 << 0;
    QTest::newRow("left at the first column") << 0 << 3 << int(Qt::Key_Left) << none << 0 << 3 << 0;
    QTest::newRow("up at the first row") << 3 << 0 << int(Qt::Key_Up) << none << 3 << 0 << 0;
    QTest::newRow("right at the last column") << 29 << 3 << int(Qt::Key_Right) << none << 29 << 3 << 0;
    QTest::newRow("down at the last row") << 3 << 29 << int(Qt::Key_Down) << none << 3 << 29 << 0;
    QTest::newRow("page down") << 3 << 1 << int(Qt::Key_PageDown) << none << 3 << 1 << 1;
    QTest::newRow("page up") << 3 << 25 << int(Qt::Key_PageUp) << none << 3 << 25 << -1;
    QTest::newRow("page up near the top") << 3 << 2 << int(Qt::Key_PageUp) << none << 3 << 0 << 0;
    QTest::newRow("page down near the bottom") << 3 << 28 << int(Qt::Key_PageDown) << none << 3 << 29 << 0;
    QTest::newRow("home") << 7 << 5 << int(Qt::Key_Home) << none << 0 << 5 << 0;
    QTest::newRow("end") << 7 << 5 << int(Qt::Key_End) << none << 29 << 5 << 0;
    QTest::newRow("ctrl+home") << 7 << 5 << int(Qt::Key_Home) << ctrl << 0 << 0 << 0;
    QTest::newRow("ctrl+end") << 7 << 5 << int(Qt::Key_End) << ctrl << 29 << 29 << 0;
  }
  // The navigation keys move the current cell within the field, and the grid
  // scrolls to keep it in view.
  void keys() {
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expCol);
    QFETCH(int, expRow);
    QFETCH(int, pages);
    GridFixture f(30, 30, 25);
    f.grid.SetCurrent(col, row);
    const int page = f.grid.viewport()->height() / 25;
    QTest::keyClick(&f.grid, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.grid.Col(), expCol);
    QCOMPARE(f.grid.Row(), expRow + pages * page);
    QVERIFY(f.grid.viewport()->rect().contains(f.grid.CellRect(f.grid.Col(), f.grid.Row())));
    QVERIFY(f.keys.empty());
    QVERIFY(f.presses.empty());
  }

  void characters_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("space") << int(Qt::Key_Space) << " " << 32;
    QTest::newRow("enter") << int(Qt::Key_Return) << "\r" << 13;
    QTest::newRow("keypad enter") << int(Qt::Key_Enter) << "\r" << 13;
    QTest::newRow("esc") << int(Qt::Key_Escape) << "\x1b" << 27;
    QTest::newRow("a letter") << int(Qt::Key_A) << "a" << int('a');
  }
  // Character keys reach the board's key handler and leave the current cell.
  void characters() {
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, expected);
    GridFixture f(10, 10, 25);
    f.grid.SetCurrent(4, 4);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&f.grid, &press);
    QCOMPARE(f.keys, std::vector<char>{char(expected)});
    QCOMPARE(f.grid.Col(), 4);
    QCOMPARE(f.grid.Row(), 4);
  }

  void mouse_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("scroll");  // horizontal scroll in pixels
    QTest::addColumn<QPoint>("at");   // viewport point
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("expCol");
    QTest::addColumn<int>("expRow");
    const int L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton;
    QTest::newRow("left on a cell") << 10 << 0 << QPoint(3 * 25 + 5, 2 * 25 + 20) << L << 3 << 2;
    QTest::newRow("right on a cell") << 10 << 0 << QPoint(3 * 25 + 5, 2 * 25 + 20) << R << 1 << 1;
    QTest::newRow("middle on a cell") << 10 << 0 << QPoint(3 * 25 + 5, 2 * 25 + 20) << M << 1 << 1;
    QTest::newRow("left beyond the last column") << 6 << 0 << QPoint(6 * 25 + 2, 30) << L << 1 << 1;
    QTest::newRow("left beyond the last row") << 6 << 0 << QPoint(30, 6 * 25 + 2) << L << 1 << 1;
    QTest::newRow("left on a cell, scrolled") << 60 << 100 << QPoint(10, 10) << L << 4 << 0;
  }
  // A left press makes the cell under it current, other buttons and presses on the
  // aqua ground leave the current cell; every press reaches the board's handler.
  void mouse() {
    QFETCH(int, cols);
    QFETCH(int, scroll);
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(int, expCol);
    QFETCH(int, expRow);
    GridFixture f(cols, 6, 25);
    f.grid.SetCurrent(1, 1);
    f.grid.horizontalScrollBar()->setValue(scroll);
    QTest::mousePress(f.grid.viewport(), Qt::MouseButton(button), {}, at);
    QCOMPARE(f.grid.Col(), expCol);
    QCOMPARE(f.grid.Row(), expRow);
    QCOMPARE(f.presses, std::vector<Qt::MouseButton>{Qt::MouseButton(button)});
  }

  // Fewer columns or rows keep the current cell inside the field.
  void shrinkKeepsCurrentInside() {
    GridFixture f(30, 30, 25);
    f.grid.SetCurrent(25, 20);
    f.grid.SetColCount(10);
    f.grid.SetRowCount(8);
    QCOMPARE(f.grid.Col(), 9);
    QCOMPARE(f.grid.Row(), 7);
  }
};
ORV_TEST(TestStringGrid)

#include "tst_grid.moc"
