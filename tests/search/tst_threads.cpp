// Searches on two threads at once: each with a work space of its own finds exactly
// what it finds alone. A hint of "Strong" thought out on a worker thread while the
// window's thread answers with "Very - very easy", and two trial counts side by side.

#include <QtTest/QtTest>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "SearchPositions.h"
#include "common/TestMain.h"
#include "game/Levels.h"
#include "game/Search.h"
#include "game/SearchTrials.h"

using namespace searchpos;

namespace {

// The positions of a game between builders on a cols x rows field, at about every
// `every`-th move.
std::vector<TGameRecord> gamePositions(std::uint64_t seed, int cols, int rows, int every) {
  std::vector<TGameRecord> out;
  Rng rng(seed);
  int move = 0;
  playGame(rng, cols, rows, cols * rows, Play::Builder, [] {}, [&] {
    if (move++ % every == 0 && GameRecord.FreeLands > 0) out.push_back(GameRecord);
    return true;
  });
  return out;
}

// The counts of both sides over the field and its ring, one after the other, of
// every position.
std::vector<std::uint16_t> countsOf(TrialSpace& space, const std::vector<TGameRecord>& positions) {
  std::vector<std::uint16_t> out;
  for (const TGameRecord& p : positions)
    for (const std::uint8_t side : {BlueLand, RedLand}) {
      const std::uint16_t* counts = trialCounts(space, p, side);
      for (int c = 0; c <= p.ColCount + 1; ++c) {
        const std::uint16_t* column = counts + c * GridSize;
        out.insert(out.end(), column, column + p.RowCount + 2);
      }
    }
  return out;
}

// Where "Very - very easy" answers on the game in progress, for each position.
std::vector<int> answersOf(const std::vector<TGameRecord>& positions) {
  std::vector<int> out;
  for (const TGameRecord& p : positions) {
    GameRecord = p;
    setring();
    resmarks();
    poisk();
    out.push_back(BestCol * GridSize + BestRow);
  }
  return out;
}

}  // namespace

class SearchThreads : public QObject {
  Q_OBJECT

 private slots:
  void init() { resetGameState(); }

  // Two threads find the counts of two games over and over, each in its own work
  // space, and every time what they found alone.
  void countsSideBySide() {
    const std::vector<TGameRecord> first = gamePositions(91, 96, 80, 600), second = gamePositions(92, 64, 120, 600);
    TrialSpace alone;
    const std::vector<std::uint16_t> firstAlone = countsOf(alone, first), secondAlone = countsOf(alone, second);
    std::atomic<int> differed{0};
    const auto run = [&](const std::vector<TGameRecord>* positions, const std::vector<std::uint16_t>* expected) {
      TrialSpace space;
      for (int round = 0; round < 4; ++round)
        if (countsOf(space, *positions) != *expected) ++differed;
    };
    std::thread a(run, &first, &firstAlone), b(run, &second, &secondAlone);
    a.join();
    b.join();
    QCOMPARE(differed.load(), 0);
  }

  // A hint of "Strong" on a worker thread (a copy of the game) while the window's
  // thread answers with "Very - very easy" on the game in progress, again and again
  // until the hint is found: both as found alone.
  void hintBesideTheAnswer() {
    const std::vector<TGameRecord> positions = gamePositions(93, 32, 32, 60);
    QVERIFY(positions.size() >= 8);
    const TGameRecord hintPosition = positions[positions.size() / 2];
    const Land hintAlone = chooseLand(hintPosition, Level::Strong);
    const std::vector<int> answersAlone = answersOf(positions);

    std::atomic<bool> thinking{true};
    int hintsDiffered = 0;
    std::thread worker([&] {
      for (int k = 0; k < 3; ++k) hintsDiffered += chooseLand(hintPosition, Level::Strong) != hintAlone;
      thinking = false;
    });
    int rounds = 0, differed = 0;
    while (thinking || rounds == 0) {
      differed += answersOf(positions) != answersAlone;
      ++rounds;
    }
    worker.join();
    QCOMPARE(differed, 0);
    QCOMPARE(hintsDiffered, 0);
  }
};
ORV_TEST(SearchThreads)

#include "tst_threads.moc"
