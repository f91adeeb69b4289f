// The fast search against the literal one, over many positions: random games played
// with the rules at every stage, random fields, and structured fields (spirals,
// winding corridors, mazes, nested rings, corner-touching lands) with the other
// side's lands scattered inside. Every position is searched for both sides to move,
// the fast search finding the counts every way it can.
// Fixed seeds: a failure names the position as a fixture, reproducibly.

#include <QtTest/QtTest>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "SearchCompare.h"
#include "common/TestMain.h"

using namespace searchpos;

namespace {

enum class Family { Scatter, Builder, Computer, Random, Spiral, Serpentine, Maze, Rings, Checkers };

bool isGame(Family f) { return f == Family::Scatter || f == Family::Builder || f == Family::Computer; }


// Builds a position of a structured or random family on the record.
void buildField(Family f, Rng& rng, int cols, int rows) {
  const std::uint8_t wall = rng.chance(0.5) ? BlueLand : RedLand;
  switch (f) {
    case Family::Random: {
      const double blue = 0.1 + 0.006 * rng.below(100);
      const double red = (1.0 - blue) * 0.008 * rng.below(100);
      randomField(rng, cols, rows, blue, red);
      return;
    }
    case Family::Spiral: spiral(cols, rows, wall); break;
    case Family::Serpentine: serpentine(cols, rows, wall); break;
    case Family::Maze: maze(rng, cols, rows, wall, 0.08 * rng.below(3)); break;
    case Family::Rings: rings(rng, cols, rows, wall); break;
    case Family::Checkers:
      randomField(rng, cols, rows, 0.0, 0.0);
      checkers(rng, cols, rows, wall, 0.6 + 0.1 * rng.below(5));
      sprinkle(rng, cols, rows, wall, 0.05 * rng.below(3));
      break;
    default: break;
  }
  // The other side inside the corridors, gaps in the walls, a few more own lands.
  sprinkle(rng, cols, rows, otherSide(wall), 0.02 + 0.04 * rng.below(4));
  if (rng.chance(0.3)) sprinkle(rng, cols, rows, wall, 0.05);
  for (int k = rng.below(4); k > 0; --k) GameRecord.Cells[rng.range(1, cols)][rng.range(1, rows)] = FreeLand;
}

// A serpentine whose corridors run along the rows.
void serpentineAcross(int cols, int rows, std::uint8_t wall) {
  serpentine(rows, cols, wall);
  static std::uint8_t down[GridSize][GridSize];
  std::memcpy(down, GameRecord.Cells, sizeof down);
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) GameRecord.Cells[c][r] = down[r][c];
}

// Compares the trial counts of a sample of the lands tried, for both sides and found
// every way that is quick on every field, with literal trials: up to `interesting`
// lands whose count differs from the most common one (which is the count of a land
// that encloses nothing new), and `others` more. For fields too large to search
// literally in full; the floods of one land at a time are compared on the smaller
// fields of the same shapes.
QString compareSample(Rng& rng, int interesting, int others) {
  static searchcmp::State before;
  before.save();
  const auto pick = [&](std::vector<int>& from, int n, std::vector<int>& into) {
    for (int k = 0; k < n && !from.empty(); ++k) {
      const int j = rng.below(int(from.size()));
      into.push_back(from[j]);
      from[j] = from.back();
      from.pop_back();
    }
  };
  for (std::uint8_t mover : {BlueLand, RedLand}) {
    const std::uint16_t* chosen = trialCounts(mover);
    std::vector<int> tried;
    std::map<int, int> times;
    for (int c = 1; c <= GameRecord.ColCount; ++c)
      for (int r = 1; r <= GameRecord.RowCount; ++r)
        if (const int i = c * GridSize + r; chosen[i] != NoTrial) {
          tried.push_back(i);
          ++times[chosen[i]];
        }
    if (tried.empty()) continue;
    const int common =
        std::max_element(times.begin(), times.end(), [](auto& a, auto& b) { return a.second < b.second; })->first;
    std::vector<int> unusual, usual, sample;
    for (int i : tried) (chosen[i] != common ? unusual : usual).push_back(i);
    pick(unusual, interesting, sample);
    pick(usual, others, sample);
    literal::setSide(mover);
    std::vector<std::uint16_t> expected;
    for (int i : sample) expected.push_back(literal::trial(i / GridSize, i % GridSize));
    before.load();
    for (const searchcmp::Strategy& way : searchcmp::strategies()) {
      if (!way.quickEverywhere) continue;
      const searchcmp::Forced forced(way);
      const std::uint16_t* fast = trialCounts(mover);
      for (std::size_t k = 0; k < sample.size(); ++k) {
        const int i = sample[k];
        if (expected[k] == fast[i]) continue;
        return QStringLiteral("trial count for %1 at (%2, %3), %4: literal %5, fast %6\n")
                   .arg(mover == BlueLand ? QStringLiteral("blue") : QStringLiteral("red"))
                   .arg(i / GridSize)
                   .arg(i % GridSize)
                   .arg(QLatin1String(way.name))
                   .arg(expected[k])
                   .arg(fast[i]) +
               searchcmp::where();
      }
    }
  }
  before.load();
  return {};
}

}  // namespace

class SearchDifferential : public QObject {
  Q_OBJECT

 private:
  // Compares at the current position for both sides to move.
  bool compareHere(bool counts) {
    if (GameRecord.FreeLands == 0) return true;
    for (int side = 0; side < 2; ++side) {
      QString fault = searchcmp::compareSearch();
      if (fault.isEmpty() && counts && side == 0) fault = searchcmp::compareCounts();
      if (!fault.isEmpty()) {
        fault_ = fault;
        return false;
      }
      GameRecord.BlueToMove ^= 1;
    }
    ++compared_;
    return true;
  }

  QString fault_;
  int compared_ = 0;

 private slots:
  void init() {
    resetGameState();
    TrialSpace::ofThisThread().force({});
    fault_.clear();
    compared_ = 0;
  }

  void positions_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<int>("minSize");
    QTest::addColumn<int>("maxSize");
    QTest::addColumn<int>("count");  // games or fields
    QTest::addColumn<bool>("counts");  // also every trial count
    QTest::addColumn<quint64>("seed");

    const auto row = [](const char* name, Family f, int lo, int hi, int n, bool counts, quint64 seed) {
      QTest::newRow(name) << int(f) << lo << hi << n << counts << seed;
    };
    // Small games, compared before every move.
    row("scatter games 4-9", Family::Scatter, 4, 9, 120, true, 11);
    row("builder games 4-9", Family::Builder, 4, 9, 160, true, 12);
    row("computer games 4-9", Family::Computer, 4, 9, 120, true, 13);
    // Larger games, compared at a few stages each.
    row("scatter games 10-32", Family::Scatter, 10, 32, 60, false, 21);
    row("builder games 10-32", Family::Builder, 10, 32, 90, false, 22);
    row("computer games 10-32", Family::Computer, 10, 32, 60, false, 23);
    // Fields not from games: enclosures holding the other side for both sides,
    // lands to take inside enclosures, corners, corridors.
    row("random fields 4-12", Family::Random, 4, 12, 2500, true, 31);
    row("random fields 13-32", Family::Random, 13, 32, 900, false, 32);
    row("spirals", Family::Spiral, 4, 32, 300, true, 41);
    row("serpentines", Family::Serpentine, 4, 32, 300, true, 42);
    row("mazes", Family::Maze, 5, 32, 500, true, 43);
    row("rings", Family::Rings, 5, 32, 300, true, 44);
    row("checkers", Family::Checkers, 4, 32, 500, true, 45);
  }

  void positions() {
    QFETCH(int, family);
    QFETCH(int, minSize);
    QFETCH(int, maxSize);
    QFETCH(int, count);
    QFETCH(bool, counts);
    QFETCH(quint64, seed);
    const Family f = Family(family);
    Rng rng(seed);
    for (int n = 0; n < count && fault_.isEmpty(); ++n) {
      const int cols = rng.range(minSize, maxSize), rows = rng.range(minSize, maxSize);
      if (isGame(f)) {
        const int area = cols * rows;
        // Small fields at every move; larger ones at about eight stages.
        const double every = area <= 81 ? 1.0 : 8.0 / area;
        const Play play = f == Family::Scatter ? Play::Scatter : f == Family::Builder ? Play::Builder : Play::Computer;
        playGame(rng, cols, rows, area, play, [] { poisk(); }, [&] {
          return !rng.chance(every) || compareHere(counts);
        });
      } else {
        buildField(f, rng, cols, rows);
        finishPosition(cols, rows, rng.chance(0.5));
        compareHere(counts);
      }
    }
    if (!fault_.isEmpty()) QFAIL(qPrintable(fault_));
    QVERIFY(compared_ > 0);
  }

  // A field whose corridors run across, closed at both ends, with the lands to try
  // in one column only: what the search keeps of the lands tried is turned back
  // with the counts.
  void acrossWithOneColumnTried() {
    const int cols = 64, rows = 64;
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        const bool wall = r % 2 == 0 || r == 1 || r == rows || c == 1 || c == cols;
        GameRecord.Cells[c][r] = wall ? BlueLand : r % 4 == 1 && c == 6 ? FreeLand : RedLand;
      }
    finishPosition(cols, rows, true);
    QVERIFY2(compareHere(true), qPrintable(fault_));
  }

  // Large fields. Those with few lands to try, or small enough, are searched
  // literally in full; for the others a sample of the trials is checked.
  void largeFields_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("cols");
    QTest::addColumn<int>("rows");
    QTest::addColumn<double>("stage");  // games: share of the field taken
    QTest::addColumn<bool>("sampled");
    QTest::addColumn<quint64>("seed");
    const auto row = [](const char* kind, int cols, int rows, double stage, bool sampled, quint64 seed) {
      const QByteArray at = stage > 0 ? QByteArray(" at ") + QByteArray::number(stage) : QByteArray();
      QTest::addRow("%s %dx%d%s #%d", kind, cols, rows, at.constData(), int(seed))
          << QString::fromLatin1(kind) << cols << rows << stage << sampled << seed;
    };
    for (const char* kind : {"scatter", "builder"}) {
      row(kind, 64, 64, 0.1, false, 51);
      row(kind, 64, 64, 0.5, false, 52);
      row(kind, 64, 64, 0.9, false, 53);
      row(kind, 128, 96, 0.05, false, 54);
    }
    row("computer", 64, 64, 0.3, false, 55);
    row("computer", 48, 48, 0.9, false, 56);
    row("builder", 96, 96, 0.5, false, 57);
    row("builder", 254, 254, 0.004, false, 58);
    row("scatter", 254, 254, 0.01, false, 59);
    row("mosaic", 254, 254, 0, true, 61);
    row("mosaic", 128, 128, 0, false, 63);
    row("random", 254, 254, 0, true, 64);
    row("random", 254, 254, 0, true, 65);
    row("late random", 254, 254, 0, true, 66);
    row("late random", 96, 96, 0, false, 67);
    row("spiral", 254, 254, 0, true, 71);
    row("spiral", 253, 251, 0, true, 72);
    row("spiral", 64, 64, 0, false, 73);
    row("serpentine", 254, 254, 0, true, 74);
    row("serpentine", 64, 48, 0, false, 75);
    row("serpentine across", 254, 254, 0, true, 81);
    row("serpentine across", 96, 64, 0, false, 82);
    row("serpentine across", 40, 72, 0, false, 83);
    row("maze", 254, 254, 0, true, 76);
    row("maze", 254, 254, 0, true, 77);
    row("maze", 80, 80, 0, false, 78);
    row("rings", 254, 254, 0, true, 79);
    row("checkers", 254, 254, 0, true, 80);
  }

  void largeFields() {
    QFETCH(QString, kind);
    QFETCH(int, cols);
    QFETCH(int, rows);
    QFETCH(double, stage);
    QFETCH(bool, sampled);
    QFETCH(quint64, seed);
    Rng rng(seed);
    if (kind == QLatin1String("scatter") || kind == QLatin1String("builder") || kind == QLatin1String("computer")) {
      const Play play = kind == QLatin1String("scatter") ? Play::Scatter
                        : kind == QLatin1String("builder") ? Play::Builder
                                                           : Play::Computer;
      const int area = cols * rows;
      playGame(rng, cols, rows, area, play, [] { poisk(); }, [&] { return area - GameRecord.FreeLands < stage * area; });
    } else {
      const std::uint8_t wall = rng.chance(0.5) ? BlueLand : RedLand;
      if (kind == QLatin1String("mosaic")) mosaic(rng, cols, rows);
      if (kind == QLatin1String("random")) randomField(rng, cols, rows, 0.35, 0.3);
      if (kind == QLatin1String("late random")) randomField(rng, cols, rows, 0.5, 0.47);
      if (kind == QLatin1String("spiral")) spiral(cols, rows, wall);
      if (kind == QLatin1String("serpentine")) serpentine(cols, rows, wall);
      if (kind == QLatin1String("serpentine across")) serpentineAcross(cols, rows, wall);
      if (kind == QLatin1String("maze")) maze(rng, cols, rows, wall, 0.03);
      if (kind == QLatin1String("rings")) rings(rng, cols, rows, wall);
      if (kind == QLatin1String("checkers")) {
        randomField(rng, cols, rows, 0.0, 0.0);
        checkers(rng, cols, rows, wall, 0.8);
      }
      if (kind != QLatin1String("mosaic") && !kind.endsWith(QLatin1String("random")))
        sprinkle(rng, cols, rows, wall == BlueLand ? RedLand : BlueLand, 0.03);
      finishPosition(cols, rows, rng.chance(0.5));
    }
    QVERIFY(GameRecord.FreeLands > 0);
    // Every count too where the search turns the field over.
    const bool counts = kind.endsWith(QLatin1String("across"));
    const QString fault = sampled ? compareSample(rng, 150, 50) : (compareHere(counts) ? QString() : fault_);
    if (!fault.isEmpty()) QFAIL(qPrintable(fault));
  }
};
ORV_TEST(SearchDifferential)

#include "tst_differential.moc"
