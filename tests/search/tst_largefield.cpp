// The stronger levels on fields larger than the ones they search whole: a small
// fight in the middle (or in a corner) of a large, otherwise free field is read as
// it would be on a field of its own. The levels take the capture that stands ready,
// stop the other side's, and give up when stopped. Their judge finds the groups
// hemmed in, beside which the fights are.

#include <QtTest/QtTest>

#include <atomic>
#include <string>
#include <vector>

#include "SearchPositions.h"
#include "common/TestMain.h"
#include "game/Appraisal.h"
#include "game/Levels.h"
#include "game/SearchBoard.h"

using namespace searchpos;

namespace {

// Puts `lines` (B, R, .) on a free field of cols x rows lands with its top left land
// at (c0, r0); with `far`, a blue land and a red one stand alone near two corners
// besides, so that the lands taken spread over the whole field.
void placeFight(int cols, int rows, int c0, int r0, const std::vector<std::string>& lines, bool blueToMove,
                bool far = false) {
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= cols; ++c) {
      const int i = r - r0, j = c - c0;
      const bool inside = i >= 0 && i < int(lines.size()) && j >= 0 && j < int(lines[std::size_t(i)].size());
      char land = inside ? lines[std::size_t(i)][std::size_t(j)] : '.';
      if (far && c == 3 && r == rows - 2) land = 'B';
      if (far && c == cols - 2 && r == 3) land = 'R';
      text += land;
    }
    text += '\n';
  }
  setPosition(text, blueToMove);
}

// Blue to move takes the red land at (2, 2) of the fight with (2, 3); red to move
// stops it there, where its land finds three free lands around it.
const std::vector<std::string> Fight = {".B..", "BRB.", "....", "...."};

}  // namespace

class TestLargeField : public QObject {
  Q_OBJECT

 private slots:
  void fightIsRead_data() {
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("c0");
    QTest::addColumn<int>("r0");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<bool>("far");
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    for (const Level level : {Level::Medium, Level::Strong}) {
      const char* name = level == Level::Strong ? "strong" : "medium";
      for (const bool far : {false, true}) {
        const char* spread = far ? ", lands far apart" : "";
        QTest::addRow("%s: capture, 254 x 254, centre%s", name, spread)
            << 254 << 254 << 126 << 126 << false << far << int(level) << 127 << 128;
        QTest::addRow("%s: capture, 60 x 49, corner%s", name, spread)
            << 60 << 49 << 1 << 1 << false << far << int(level) << 2 << 3;
        QTest::addRow("%s: capture, 100 x 100, far corner%s", name, spread)
            << 100 << 100 << 97 << 97 << false << far << int(level) << 98 << 99;
        QTest::addRow("%s: stop, 254 x 254, centre%s", name, spread)
            << 254 << 254 << 120 << 130 << true << far << int(level) << 121 << 132;
        QTest::addRow("%s: stop, 80 x 60, edge%s", name, spread) << 80 << 60 << 40 << 1 << true << far << int(level) << 41 << 3;
      }
    }
  }
  void fightIsRead() {
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(int, c0);
    QFETCH(int, r0);
    QFETCH(bool, stop);
    QFETCH(bool, far);
    QFETCH(int, level);
    QFETCH(int, col);
    QFETCH(int, row);
    placeFight(cols, rows, c0, r0, Fight, !stop, far);  // red stops what blue would take
    const Land land = chooseLand(GameRecord, Level(level));
    QCOMPARE(land, (Land{col, row}));
  }

  // The free lands beside the groups hemmed in: a group that reaches the edge, or
  // that four free lands touch, is not hemmed in; the fewer free lands beside a
  // group, the more urgent its fight.
  void hemmedLandsAreFound_data() {
    QTest::addColumn<QStringList>("field");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("row");
    QTest::addColumn<double>("urgency");
    QTest::addRow("one red land, one free land beside it")
        << QStringList{".......", "...B...", "..BR...", "...B...", "......."} << 10 << 5 << 3 << 1.0;
    QTest::addRow("two red lands, two free lands beside them")
        << QStringList{".......", "...BB..", "..BRR..", "...B...", "......."} << 8 << 5 << 4 << 0.5;
    QTest::addRow("red at the edge, walled by three blue lands")
        << QStringList{"B......", "RB.....", "B......", ".......", "......."} << 3 << 2 << 1 << 1.0 / 9;
    QTest::addRow("a red land in the open") << QStringList{".......", ".......", "...R...", ".......", "......."} << 0 << 0 << 0
                                           << 0.0;
  }
  void hemmedLandsAreFound() {
    QFETCH(QStringList, field);
    QFETCH(int, count);
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(double, urgency);
    setPosition(field.join('\n').toStdString(), true);
    Appraisal appraisal;
    appraisal.of(SearchBoard(GameRecord), true);
    const std::vector<HemmedLand>& lands = appraisal.hemmedLands();
    QCOMPARE(int(lands.size()), count);
    if (count == 0) return;
    QCOMPARE(lands.front().col, col);
    QCOMPARE(lands.front().row, row);
    QCOMPARE(lands.front().urgency, urgency);
  }

  // When every free land left lies in a pocket that the side to move takes with any
  // move, the level still names one of them (it named none).
  void lastLandsInAPocket_data() {
    QTest::addColumn<int>("level");
    QTest::addRow("medium") << int(Level::Medium);
    QTest::addRow("strong") << int(Level::Strong);
  }
  void lastLandsInAPocket() {
    QFETCH(int, level);
    std::string text;
    for (int r = 1; r <= 64; ++r) {
      std::string row(64, 'B');
      if (r == 10) row[9] = 'R', row[10] = '.';
      text += row + '\n';
    }
    setPosition(text, true);
    QCOMPARE(chooseLand(GameRecord, Level(level)), (Land{11, 10}));
  }

  // A search of a fight on a large field, told to stop, names no land.
  void stopGivesUp() {
    placeFight(254, 254, 126, 126, Fight, true);
    const std::atomic<bool> stop{true};
    for (const Level level : {Level::Medium, Level::Strong}) QCOMPARE(chooseLand(GameRecord, level, &stop), Land{});
  }
};

ORV_TEST(TestLargeField)
#include "tst_largefield.moc"
