// The answer's time of the stronger computer levels, "Medium" and "Strong", on the
// positions of a game: on 8 x 8, 16 x 16, 24 x 24, 32 x 32 and 50 x 37 those of a
// game of the greedy opponent against the one-move-ahead player, on 254 x 254 those of a game
// of random players that build next to their lands; each game kept at ten stages
// (5 %, 15 %, ... 95 % of its moves); besides, ten busy random 254 x 254 fields (a
// quarter of the lands blue, a quarter red, the rest free), where every land may
// capture something. "Very - very easy" on the same positions for comparison.
//
// At the end a table on standard error gives, per field and level, the median and the largest time
// over the positions of its game.

#include <benchmark/benchmark.h>

#include "Table.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Tournament.h"

using namespace searchpos;

namespace {

struct Position {
  int size;  // columns
  int rows;
  int stage;
  TGameRecord record;
  bool busy = false;  // a random field rather than a game's
};

std::vector<Position>& positions() {
  static std::vector<Position> all;
  return all;
}

void keep(int size, int stage, int rows = 0) {
  Position p;
  p.size = size;
  p.rows = rows ? rows : size;
  p.stage = stage;
  std::memcpy(&p.record, &GameRecord, sizeof p.record);
  positions().push_back(std::move(p));
}

// The positions of a game before each move, played once to count them and once
// more to keep its stages.
template <class Play>
void keepStages(int size, Play&& play, int rows = 0) {
  int moves = 0;
  play([&] { ++moves; });
  int done = 0, stage = 0;
  play([&] {
    ++done;
    if (stage < 10 && done >= (2 * stage + 1) * moves / 20 && GameRecord.FreeLands > 0) keep(size, stage++, rows);
  });
}

// The greedy opponent plays the game against the one-move-ahead player: its
// positions are found in seconds, where a game of "Strong" would take minutes.
void smallGame(int size, int rows = 0) {
  keepStages(
      size,
      [&](auto&& afterMove) {
        tournament::Setup s;
        s.cols = size;
        s.rows = rows ? rows : size;
        s.seed = std::uint64_t(size);
        tournament::play(s, tournament::Player::Greedy, tournament::Player::OneMove, [&](bool, double) { afterMove(); });
      },
      rows);
}

void bigGame() {
  keepStages(254, [&](auto&& afterMove) {
    Rng rng(254);
    playGame(rng, 254, 254, 254 * 254, Play::Builder, [] {}, [&] {
      afterMove();
      return true;
    });
  });
}

void busyFields() {
  for (int k = 0; k < 10; ++k) {
    Rng rng(std::uint64_t(2540 + k));
    randomField(rng, 254, 254, 0.25, 0.25);
    finishPosition(254, 254, k % 2 == 0);
    keep(254, k);
    positions().back().busy = true;
  }
}

void level(benchmark::State& state, const Position* p, Level lv) {
  for (auto _ : state) {
    if (lv == Level::VeryVeryEasy) {
      state.PauseTiming();
      std::memcpy(&GameRecord, &p->record, sizeof GameRecord);
      setring();
      resmarks();
      state.ResumeTiming();
      poisk();
    } else {
      benchmark::DoNotOptimize(chooseLand(p->record, lv));
    }
  }
}

const char* levelName(Level lv) {
  return lv == Level::Strong ? "strong" : lv == Level::Medium ? "medium" : "very-easy";
}

std::string benchName(const Position& p, Level lv) {
  const std::string field = std::to_string(p.size) + (p.rows != p.size ? "x" + std::to_string(p.rows) : "");
  return std::string("level/") + levelName(lv) + "/" + field + (p.busy ? "/busy" : "/stage") +
         std::to_string(p.stage);
}

// --only-8: the positions of 8 x 8 alone, for a smoke run (the others' games take
// minutes in a checked build); --small: those of the small fields, 8 x 8, 10 x 10
// and 13 x 13, where "Strong" reads further than on the larger ones.
bool takeFlag(int& argc, char** argv, const char* flag) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == flag) {
      for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return true;
    }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const bool only8 = takeFlag(argc, argv, "--only-8");
  const bool small = takeFlag(argc, argv, "--small");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  resetGameState();
  smallGame(8);
  if (small) {
    smallGame(10);
    smallGame(13);
  } else if (!only8) {
    for (int size : {16, 24, 32}) smallGame(size);
    smallGame(50, 37);
    bigGame();
    busyFields();
  }
  const Level levels[] = {Level::VeryVeryEasy, Level::Medium, Level::Strong};
  for (const Position& p : positions())
    for (const Level lv : levels)
      benchmark::RegisterBenchmark(benchName(p, lv).c_str(), level, &p, lv)->Unit(benchmark::kMillisecond)->MinTime(0.05);
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  summary("\n%-10s %-10s %10s %12s %12s\n", "field", "level", "positions", "median ms", "largest ms");
  struct Row {
    int cols, rows;
    bool busy;
  };
  for (const Row& row : {Row{8, 8, false}, Row{10, 10, false}, Row{13, 13, false}, Row{16, 16, false}, Row{24, 24, false}, Row{32, 32, false}, Row{50, 37, false},
                         Row{254, 254, false}, Row{254, 254, true}})
    for (const Level lv : levels) {
      const auto [size, rows, busy] = row;
      std::vector<double> ms;
      for (const Position& p : positions()) {
        if (p.size != size || p.rows != rows || p.busy != busy) continue;
        const auto it = reporter.seconds.find(benchName(p, lv));
        if (it != reporter.seconds.end()) ms.push_back(it->second * 1e3);
      }
      if (ms.empty()) continue;
      std::sort(ms.begin(), ms.end());
      const double median = ms.size() % 2 ? ms[ms.size() / 2] : (ms[ms.size() / 2 - 1] + ms[ms.size() / 2]) / 2;
      summary("%3d x %-4d %-10s %10zu %12.2f %12.2f%s\n", size, rows, levelName(lv), ms.size(), median, ms.back(),
              busy ? "  (busy random fields)" : "");
    }
  benchmark::Shutdown();
  return 0;
}
