#pragma once

// Runs the literal and the fast search from the same state and compares all that
// they leave behind: the cells, EdgeMarks and FillMarks of every column of the field
// and its ring, the rest of the game record byte for byte (the counts, whose move it
// is), BestCol and BestRow, Mover, Opponent and FillCount. Optionally also the trial
// count of every land tried, for each side. The fast search runs once for every way
// of finding the counts (strategies()), the literal one once.

#include <QtCore/QString>
#include <QtTest/QTest>

#include <cstddef>
#include <cstring>
#include <vector>

#include "LiteralSearch.h"
#include "SearchPositions.h"
#include "game/Search.h"
#include "game/SearchTrials.h"

namespace searchcmp {

// A way of finding the trial counts, forced on the work space of the thread.
struct Strategy {
  const char* name;
  TrialStrategy strategy;
  // Whether it is quick on every field. The floods of one land at a time flood the
  // rest of a corridor for each land of it: on a corridor that fills a 254 x 254
  // field, minutes (which is why the search takes the walks there).
  bool quickEverywhere = true;
};

// Every way: as the search chooses, and each way forced, on the field as it is and
// turned over (where the build can turn a field).
inline const std::vector<Strategy>& strategies() {
  static const std::vector<Strategy> all = [] {
    std::vector<Strategy> ways = {
        {"chosen", {}},
        {"floods", {TrialWay::Floods, TrialTurn::AsIs}, false},
        {"walks, pockets first", {TrialWay::PocketsFirst, TrialTurn::AsIs}},
        {"walks, open area first", {TrialWay::OpenFirst, TrialTurn::AsIs}},
    };
    if (trialsCanTurn())
      ways.insert(ways.end(), {{"floods, turned over", {TrialWay::Floods, TrialTurn::Turned}, false},
                               {"walks, pockets first, turned over", {TrialWay::PocketsFirst, TrialTurn::Turned}},
                               {"walks, open area first, turned over", {TrialWay::OpenFirst, TrialTurn::Turned}}});
    return ways;
  }();
  return all;
}

// Forces a way on the thread's work space while it lives; when a check of the test
// fails meanwhile, says which way it was.
class Forced {
 public:
  explicit Forced(const Strategy& way) : way_(way), before_(TrialSpace::ofThisThread().strategy()) {
    TrialSpace::ofThisThread().force(way.strategy);
  }
  ~Forced() {
    TrialSpace::ofThisThread().force(before_);
    if (QTest::currentTestFailed()) qWarning("the counts were found this way: %s", way_.name);
  }
  Forced(const Forced&) = delete;
  Forced& operator=(const Forced&) = delete;

 private:
  const Strategy& way_;
  TrialStrategy before_;
};

// What a search may change. Only the columns of the field and its ring are kept:
// nothing beyond the ring is read or written by either search.
struct State {
  int columns;  // columns 0..ColCount + 1, whole (256 cells each)
  std::uint8_t cells[GridSize][GridSize];
  std::uint8_t tail[sizeof(TGameRecord) - sizeof(TGameRecord::Cells)];  // names, flags, counts
  std::uint8_t edgeMarks[GridSize][GridSize];
  std::uint8_t fillMarks[GridSize][GridSize];
  std::uint8_t mover, opponent, bestCol, bestRow;
  std::uint16_t fillCount;

  std::size_t span() const { return std::size_t(columns) * GridSize; }
  void save() {
    columns = GameRecord.ColCount + 2;
    std::memcpy(cells, GameRecord.Cells, span());
    std::memcpy(tail, reinterpret_cast<const std::uint8_t*>(&GameRecord) + sizeof GameRecord.Cells, sizeof tail);
    std::memcpy(edgeMarks, EdgeMarks, span());
    std::memcpy(fillMarks, FillMarks, span());
    mover = Mover;
    opponent = Opponent;
    bestCol = BestCol;
    bestRow = BestRow;
    fillCount = FillCount;
  }
  void load() const {
    std::memcpy(GameRecord.Cells, cells, span());
    std::memcpy(reinterpret_cast<std::uint8_t*>(&GameRecord) + sizeof GameRecord.Cells, tail, sizeof tail);
    std::memcpy(EdgeMarks, edgeMarks, span());
    std::memcpy(FillMarks, fillMarks, span());
    Mover = mover;
    Opponent = opponent;
    BestCol = bestCol;
    BestRow = bestRow;
    FillCount = fillCount;
  }
  std::uint8_t blueToMove() const { return tail[offsetof(TGameRecord, BlueToMove) - sizeof GameRecord.Cells]; }
};

// Large: three of them would not fit a test's stack.
inline State start, byLiteral, byFast;
inline std::uint16_t literalCounts[GridSize * GridSize];

inline QString where() {
  return QStringLiteral("%1 x %2 field, %3 to move (the computer):\n%4")
      .arg(GameRecord.ColCount)
      .arg(GameRecord.RowCount)
      .arg(GameRecord.BlueToMove == 1 ? QStringLiteral("blue") : QStringLiteral("red"))
      .arg(QString::fromStdString(searchpos::positionText()));
}

// The first difference of what the two searches left, or an empty string.
inline QString difference(const State& a, const State& f) {
  const auto pair = [](int x, int y) { return QStringLiteral("(%1, %2)").arg(x).arg(y); };
  if (a.bestCol != f.bestCol || a.bestRow != f.bestRow)
    return QStringLiteral("literal chose %1, fast chose %2").arg(pair(a.bestCol, a.bestRow), pair(f.bestCol, f.bestRow));
  if (a.blueToMove() != f.blueToMove()) return QStringLiteral("BlueToMove differs");
  if (a.mover != f.mover || a.opponent != f.opponent) return QStringLiteral("Mover or Opponent differs");
  if (a.fillCount != f.fillCount)
    return QStringLiteral("FillCount: literal %1, fast %2").arg(a.fillCount).arg(f.fillCount);
  if (std::memcmp(a.tail, f.tail, sizeof a.tail) != 0) return QStringLiteral("the counts or options differ");
  const auto differsAt = [&](const std::uint8_t(&x)[GridSize][GridSize], const std::uint8_t(&y)[GridSize][GridSize]) {
    if (std::memcmp(x, y, a.span()) == 0) return QString();
    for (int c = 0; c < a.columns; ++c)
      for (int r = 0; r < GridSize; ++r)
        if (x[c][r] != y[c][r]) return pair(c, r);
    return QString();
  };
  if (const QString at = differsAt(a.cells, f.cells); !at.isEmpty()) return QStringLiteral("cells differ at ") + at;
  if (const QString at = differsAt(a.edgeMarks, f.edgeMarks); !at.isEmpty()) return QStringLiteral("EdgeMarks differ at ") + at;
  if (const QString at = differsAt(a.fillMarks, f.fillMarks); !at.isEmpty()) return QStringLiteral("FillMarks differ at ") + at;
  return {};
}

// Compares the trial counts of both sides on the current position, found every way;
// restores it.
inline QString compareCounts() {
  start.save();
  QString fault;
  for (std::uint8_t mover : {BlueLand, RedLand}) {
    literal::trialCounts(mover, literalCounts);
    start.load();
    for (const Strategy& way : strategies()) {
      const Forced forced(way);
      const std::uint16_t* fast = trialCounts(mover);
      for (int c = 1; c <= GameRecord.ColCount && fault.isEmpty(); ++c)
        for (int r = 1; r <= GameRecord.RowCount && fault.isEmpty(); ++r) {
          const int i = c * GridSize + r;
          if (literalCounts[i] != fast[i])
            fault = QStringLiteral("trial count for %1 at (%2, %3), %4: literal %5, fast %6")
                        .arg(mover == BlueLand ? QStringLiteral("blue") : QStringLiteral("red"))
                        .arg(c)
                        .arg(r)
                        .arg(QLatin1String(way.name))
                        .arg(literalCounts[i] == NoTrial ? QStringLiteral("none") : QString::number(literalCounts[i]))
                        .arg(fast[i] == NoTrial ? QStringLiteral("none") : QString::number(fast[i]));
        }
      if (!fault.isEmpty()) break;
    }
    if (!fault.isEmpty()) break;
  }
  start.load();
  return fault.isEmpty() ? fault : fault + QStringLiteral("\n") + where();
}

// Compares both searches from the current position, the fast one finding the counts
// every way; restores it. Returns an empty string, or the fault with the position as
// a fixture.
inline QString compareSearch() {
  start.save();
  literal::poisk();
  byLiteral.save();
  QString d;
  for (const Strategy& way : strategies()) {
    const Forced forced(way);
    start.load();
    poisk();
    byFast.save();
    d = difference(byLiteral, byFast);
    if (!d.isEmpty()) {
      d = QLatin1String(way.name) + QStringLiteral(": ") + d;
      break;
    }
  }
  start.load();
  return d.isEmpty() ? d : d + QStringLiteral("\n") + where();
}

}  // namespace searchcmp
