// Whole random games on random field sizes, every move checked against the capture
// rule as a player is told it, written out plainly here, and against the position's
// invariants.

#include <QtTest/QtTest>

#include <cstring>
#include <random>
#include <vector>

#include "common/TestMain.h"
#include "Positions.h"
#include "game/Rules.h"
#include "SearchPositions.h"

using namespace testpos;

namespace {

using Grid = std::uint8_t[GridSize][GridSize];

// Clears the part of a grid that the current field and its ring use.
void clearField(Grid& grid) {
  for (int c = 0; c <= GameRecord.ColCount + 1; ++c) std::memset(grid[c], 0, std::size_t(GameRecord.RowCount) + 2);
}

// Marks in `taken` the lands a move by `mover` takes on the current position (the
// move already on the field) and returns their number: lands that are not the
// mover's and cannot reach the edge in steps up, down, left or right over such lands
// are enclosed; enclosed lands that touch, even only at a corner, form one pocket; a
// pocket with a land of the other side passes whole to the mover.
int ruleCaptures(int mover, Grid& taken) {
  const auto& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  auto notMover = [&](int c, int r) { return c >= 1 && r >= 1 && c <= cols && r <= rows && G.Cells[c][r] != mover; };
  static Grid open, seen;
  static int todo[GridSize * GridSize][2];
  clearField(open);
  clearField(seen);
  clearField(taken);

  int n = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if ((c == 1 || r == 1 || c == cols || r == rows) && notMover(c, r)) {
        open[c][r] = 1;
        todo[n][0] = c, todo[n][1] = r, ++n;
      }
  for (int i = 0; i < n; ++i) {
    const int c = todo[i][0], r = todo[i][1];
    const int nb[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& m : nb)
      if (notMover(m[0], m[1]) && !open[m[0]][m[1]]) {
        open[m[0]][m[1]] = 1;
        todo[n][0] = m[0], todo[n][1] = m[1], ++n;
      }
  }

  auto enclosed = [&](int c, int r) { return notMover(c, r) && !open[c][r]; };
  int total = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      if (!enclosed(c, r) || seen[c][r]) continue;
      int size = 0;
      todo[size][0] = c, todo[size][1] = r, ++size;
      seen[c][r] = 1;
      bool enemy = false;
      for (int i = 0; i < size; ++i) {
        const int pc = todo[i][0], pr = todo[i][1];
        enemy = enemy || G.Cells[pc][pr] == 3 - mover;
        for (int dc = -1; dc <= 1; ++dc)
          for (int dr = -1; dr <= 1; ++dr)
            if (enclosed(pc + dc, pr + dr) && !seen[pc + dc][pr + dr]) {
              seen[pc + dc][pr + dr] = 1;
              todo[size][0] = pc + dc, todo[size][1] = pr + dr, ++size;
            }
      }
      if (!enemy) continue;
      for (int i = 0; i < size; ++i) taken[todo[i][0]][todo[i][1]] = 1;
      total += size;
    }
  return total;
}

// Keeps the set of repainted lands and counts the rest.
class SetView : public GameView {
 public:
  Grid painted;
  int outside = 0, panels = 0, beeps = 0, beepsAfterPanels = 0;
  std::vector<std::uint8_t> winners;
  SetView() { clearField(painted); }
  void RepaintCell(int c, int r) override {
    if (c < 1 || r < 1 || c > GameRecord.ColCount || r > GameRecord.RowCount)
      ++outside;
    else
      painted[c][r] = 1;
  }
  void RefreshPanels() override { ++panels; }
  void Beep() override {
    ++beeps;
    if (panels > 0) ++beepsAfterPanels;
  }
  void ShowWinner(std::uint8_t winner) override { winners.push_back(winner); }
};

struct Totals {
  long moves = 0, captured = 0, games = 0;
};

// Plays the side to move at the free land (c, r) and checks the move against the
// rule, the single floods, the invariants and what the screen is asked. Returns false
// on the first fault, with a description in `fault`.
bool checkedMove(int c, int r, Totals& totals, QString& fault) {
  auto& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  static Grid before, taken, paints, openMarks;
  const int mover = G.BlueToMove == 1 ? BlueLand : RedLand;
  auto failed = [&](const QString& what) {
    fault = QStringLiteral("%1x%2 move %3 at %4: ").arg(cols).arg(rows).arg(totals.moves).arg(cellName(c, r)) + what;
    return false;
  };

  // What the rule says the move takes, and what the counting fill says.
  for (int bc = 0; bc <= cols + 1; ++bc) std::memcpy(before[bc], G.Cells[bc], std::size_t(rows) + 2);
  G.Cells[c][r] = std::uint8_t(mover);
  const int expected = ruleCaptures(mover, taken);
  Mover = std::uint8_t(mover);
  Opponent = std::uint8_t(3 - mover);
  FillCount = 0;
  openArea();
  for (int oc = 0; oc <= cols + 1; ++oc) std::memcpy(openMarks[oc], EdgeMarks[oc], std::size_t(rows) + 2);
  countPockets();
  resmarks();
  const int counted = FillCount;
  // The same with the single floods, cell by cell: edgefill from every cell of the
  // outermost rows and columns, check3 from every enemy land left unvisited.
  for (int fc = 1; fc <= cols; ++fc)
    for (int fr = 1; fr <= rows; ++fr)
      if ((fc == 1 || fr == 1 || fc == cols || fr == rows) && EdgeMarks[fc][fr] != 0 && G.Cells[fc][fr] != mover)
        edgefill(fc, fr);
  for (int oc = 0; oc <= cols + 1; ++oc)
    if (std::memcmp(openMarks[oc], EdgeMarks[oc], std::size_t(rows) + 2) != 0)
      return failed(QStringLiteral("the open area differs from the single floods' in column %1").arg(oc));
  FillCount = 0;
  for (int fc = 2; fc <= cols - 1; ++fc)
    for (int fr = 2; fr <= rows - 1; ++fr)
      if (EdgeMarks[fc][fr] != 0 && FillMarks[fc][fr] != 0 && G.Cells[fc][fr] == 3 - mover) check3(fc, fr);
  resmarks();
  if (FillCount != counted) return failed(QStringLiteral("check3 counted %1, the pockets step %2").arg(FillCount).arg(counted));
  G.Cells[c][r] = FreeLand;

  SetView view;
  hod(view, c, r);
  ++totals.moves;
  totals.captured += expected;

  if (const QString f = invariantFault(); !f.isEmpty()) return failed(f);
  if (counted != expected) return failed(QStringLiteral("counted %1, the rule takes %2").arg(counted).arg(expected));
  // Repainted: the new land, its neighbours of the same side, every land taken and
  // the neighbours of every land taken; nothing else, nothing outside the field.
  clearField(paints);
  paints[c][r] = 1;
  const int nb[4][2] = {{c - 1, r}, {c, r - 1}, {c + 1, r}, {c, r + 1}};
  for (const auto& n : nb)
    if (before[n[0]][n[1]] == mover) paints[n[0]][n[1]] = 1;
  for (int fc = 1; fc <= cols; ++fc)
    for (int fr = 1; fr <= rows; ++fr) {
      if (!taken[fc][fr]) continue;
      if (fc < 2 || fr < 2 || fc > cols - 1 || fr > rows - 1)
        return failed(QStringLiteral("took %1 in the outermost rows or columns").arg(cellName(fc, fr)));
      paints[fc][fr] = paints[fc - 1][fr] = paints[fc + 1][fr] = paints[fc][fr - 1] = paints[fc][fr + 1] = 1;
    }
  for (int fc = 1; fc <= cols; ++fc)
    for (int fr = 1; fr <= rows; ++fr) {
      const int want = (fc == c && fr == r) || taken[fc][fr] ? mover : before[fc][fr];
      if (G.Cells[fc][fr] != want)
        return failed(QStringLiteral("land %1 holds %2, the rule says %3").arg(cellName(fc, fr)).arg(G.Cells[fc][fr]).arg(want));
      if (view.painted[fc][fr] != paints[fc][fr])
        return failed(QStringLiteral("land %1 %2").arg(cellName(fc, fr), paints[fc][fr] ? "not repainted" : "repainted"));
    }
  if (view.outside != 0) return failed(QStringLiteral("repaint outside the field"));
  if (view.panels != 1) return failed(QStringLiteral("panels refreshed %1 times").arg(view.panels));
  if (view.beeps != (G.SoundOn ? expected + 1 : 0) || view.beepsAfterPanels != (G.SoundOn ? 1 : 0))
    return failed(QStringLiteral("%1 beeps").arg(view.beeps));
  if (G.BlueToMove != (mover == BlueLand ? 0 : 1)) return failed(QStringLiteral("turn not passed"));

  // The end of the game.
  if (G.FreeLands > 0) {
    if (NetActive != 1 || !view.winners.empty()) return failed(QStringLiteral("game ended early"));
  } else {
    if (NetActive != 0) return failed(QStringLiteral("network flag kept at the end"));
    const std::uint8_t want = G.BlueLands > G.RedLands ? BlueLand : G.RedLands > G.BlueLands ? RedLand : 0;
    if (want ? (view.winners.size() != 1 || view.winners[0] != want) : !view.winners.empty())
      return failed(QStringLiteral("wrong end-of-game message"));
  }
  return true;
}

// Plays one random game to its end, checking every move.
bool playCheckedGame(std::mt19937& rng, int cols, int rows, Totals& totals, QString& fault) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  resetGameState();
  newpos(NewGame{cols, rows, pick(0, 1) == 1, std::uint8_t(pick(0, 1)), pick(1, 2)});
  GameRecord.SoundOn = std::uint8_t(pick(0, 1));
  GameRecord.BlueName.assign("Ann");
  GameRecord.RedName.assign("Bob");
  NetActive = 1;
  ++totals.games;
  while (GameRecord.FreeLands > 0) {
    int c = 1, r = 0;
    for (int k = pick(0, GameRecord.FreeLands - 1); k >= 0;) {
      if (++r > rows) r = 1, ++c;
      if (GameRecord.Cells[c][r] == FreeLand) --k;
    }
    if (!checkedMove(c, r, totals, fault)) return false;
  }
  return true;
}

// Installs a position of the largest field and checks `moves` moves on free lands
// picked at random.
bool randomMovesOn(const QString& text, bool blueToMove, int moves, std::mt19937& rng, Totals& totals, QString& fault) {
  setPosition(text, blueToMove);
  GameRecord.SoundOn = 1;
  GameRecord.BlueName.assign("Ann");
  GameRecord.RedName.assign("Bob");
  NetActive = 1;
  std::uniform_int_distribution<int> line(1, 254);
  for (int move = 0; move < moves && GameRecord.FreeLands > 0; ++move) {
    int c, r;
    do {
      c = line(rng);
      r = line(rng);
    } while (GameRecord.Cells[c][r] != FreeLand);
    if (!checkedMove(c, r, totals, fault)) return false;
  }
  return true;
}

// A 254 x 254 field of a shape as text, blue walls with red lands scattered in the
// corridors.
std::string shapeField(const std::string& shape) {
  using namespace searchpos;
  constexpr int n = 254;
  Rng rng(std::hash<std::string>{}(shape));
  if (shape == "serpentine down" || shape == "serpentine across") serpentine(n, n, BlueLand);
  if (shape == "serpentine across") turnOver(n);
  if (shape == "spiral" || shape == "spiral across") spiral(n, n, BlueLand);
  if (shape == "spiral across") turnOver(n);
  if (shape == "maze") maze(rng, n, n, BlueLand, 0.02);
  if (shape == "diagonals") diagonals(n, n, BlueLand, 3);
  if (shape == "checkerboard") {
    fill(n, n, FreeLand);
    checkers(rng, n, n, BlueLand, 0.97);
  }
  if (shape == "one-land pockets") onePockets(n, n, BlueLand);
  if (shape == "random walls") randomField(rng, n, n, 0.4, 0.0);
  sprinkle(rng, n, n, RedLand, 0.01);
  std::string text;
  for (int r = 1; r <= n; ++r) {
    for (int c = 1; c <= n; ++c) {
      const std::uint8_t v = GameRecord.Cells[c][r];
      text += v == BlueLand ? 'B' : v == RedLand ? 'R' : '.';
    }
    text += '\n';
  }
  return text;
}

}  // namespace

class TestRandomGames : public QObject {
  Q_OBJECT
 private slots:
  void init() { resetGameState(); }

  void everyMoveFollowsTheRule_data() {
    QTest::addColumn<int>("seed");
    QTest::addColumn<int>("games");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::newRow("4x4") << 1 << 300 << 4 << 4;
    QTest::newRow("small fields") << 2 << 300 << 4 << 12;
    QTest::newRow("larger fields") << 3 << 12 << 13 << 40;
    QTest::newRow("long and thin") << 4 << 4 << 4 << 254;
  }

  void everyMoveFollowsTheRule() {
    QFETCH(int, seed);
    QFETCH(int, games);
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    std::mt19937 rng{unsigned(seed)};
    Totals totals;
    for (int g = 0; g < games; ++g) {
      int cols = std::uniform_int_distribution<int>(minSize, maxSize)(rng);
      int rows = std::uniform_int_distribution<int>(minSize, maxSize)(rng);
      if (maxSize == 254) rows = g % 2 == 0 ? 4 : 5;  // 4 or 5 rows, many columns
      if (maxSize == 254 && g % 2 == 1) std::swap(cols, rows);
      QString fault;
      QVERIFY2(playCheckedGame(rng, cols, rows, totals, fault), qPrintable(fault));
    }
    // The games did capture, so the checks above had something to check.
    QVERIFY(totals.captured > 0);
  }

  // Positions drawn at random on the largest field, thick with pockets of every
  // shape, and one move on each.
  void randomPositionsOnTheLargestField_data() {
    QTest::addColumn<int>("bluePercent");
    QTest::addColumn<int>("redPercent");
    QTest::newRow("blue walls, few red") << 40 << 10;
    QTest::newRow("even") << 35 << 35;
    QTest::newRow("mostly free") << 20 << 5;
    QTest::newRow("crowded") << 55 << 40;
  }

  void randomPositionsOnTheLargestField() {
    QFETCH(int, bluePercent);
    QFETCH(int, redPercent);
    std::mt19937 rng{unsigned(bluePercent * 100 + redPercent)};
    std::uniform_int_distribution<int> percent(0, 99);
    Totals totals;
    for (int round = 0; round < 6; ++round) {
      QString text;
      for (int r = 1; r <= 254; ++r) {
        for (int c = 1; c <= 254; ++c) {
          const int p = percent(rng);
          text += p < bluePercent ? QLatin1Char('B') : p < bluePercent + redPercent ? QLatin1Char('R') : QLatin1Char('.');
        }
        text += QLatin1Char('\n');
      }
      QString fault;
      QVERIFY2(randomMovesOn(text, round % 2 == 0, 3, rng, totals, fault), qPrintable(fault));
    }
    QVERIFY(totals.captured > 0);
  }

  // The largest field laid out in the shapes on which a flood goes furthest, walls
  // of the side to move: corridors that wind down the columns and across the rows,
  // spirals, mazes, diagonals, lattices of one-land pockets, random walls; a few
  // moves on each.
  void shapesOnTheLargestField_data() {
    QTest::addColumn<QString>("shape");
    for (const char* name : {"serpentine down", "serpentine across", "spiral", "spiral across", "maze", "diagonals",
                             "checkerboard", "one-land pockets", "random walls"})
      QTest::newRow(name) << QString::fromLatin1(name);
  }

  void shapesOnTheLargestField() {
    QFETCH(QString, shape);
    const std::string text = shapeField(shape.toStdString());
    Totals totals;
    std::mt19937 rng{unsigned(qHash(shape))};
    for (int round = 0; round < 4; ++round) {
      QString fault;
      QVERIFY2(randomMovesOn(QString::fromStdString(text), true, 2, rng, totals, fault), qPrintable(fault));
    }
  }
};

ORV_TEST(TestRandomGames)

#include "tst_randomgames.moc"
