// The computer's search: the fast search against the literal one (every land tried
// with a flood of the field), in the same run, and against one move of the rules on
// the same field. Positions: random games on 64 x 64, 128 x 128 and 254 x 254
// fields, early, in the middle and late; a winding corridor and a spiral of one
// colour with the other side's lands inside; and the 254 x 254 shapes on which a
// walk of the field does worst (bench/Shapes.h), the person's walls in blue.
//
// At the end a table gives, for each position, both times, the ratio
// reference / fast and the fast search's time in moves (fast / one hod).

#include <benchmark/benchmark.h>

#include "Table.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Shapes.h"
#include "game/Search.h"
#include "search/LiteralSearch.h"
#include "search/SearchPositions.h"

using namespace searchpos;

namespace {

struct Position {
  std::string name;
  TGameRecord record;
};

std::vector<Position>& positions() {
  static std::vector<Position> all;
  return all;
}

void keep(const std::string& name) {
  Position p;
  p.name = name;
  std::memcpy(&p.record, &GameRecord, sizeof p.record);
  positions().push_back(std::move(p));
}

void install(const Position& p) {
  std::memcpy(&GameRecord, &p.record, sizeof GameRecord);
  setring();
  resmarks();
}

// One random game per size, kept at three stages: a tenth, half and 85 % of the
// field taken.
void makeGames(int size, std::uint64_t seed) {
  Rng rng(seed);
  const int area = size * size;
  const struct {
    const char* stage;
    double taken;
  } stages[] = {{"early", 0.1}, {"middle", 0.5}, {"late", 0.85}};
  int next = 0;
  playGame(rng, size, size, area, Play::Builder, [] {}, [&] {
    if (next < 3 && area - GameRecord.FreeLands >= int(stages[next].taken * area)) {
      keep("game" + std::to_string(size) + "/" + stages[next].stage);
      ++next;
    }
    return next < 3;
  });
}

void makeWinding(int size, std::uint64_t seed) {
  Rng rng(seed);
  serpentine(size, size, BlueLand);
  sprinkle(rng, size, size, RedLand, 0.02);
  finishPosition(size, size, true);
  keep("corridor" + std::to_string(size));
  spiral(size, size, BlueLand);
  sprinkle(rng, size, size, RedLand, 0.02);
  finishPosition(size, size, true);
  keep("spiral" + std::to_string(size));
}

void fast(benchmark::State& state, const Position* p) {
  install(*p);
  for (auto _ : state) {
    poisk();
    state.PauseTiming();
    GameRecord.BlueToMove ^= 1;
    resmarks();
    state.ResumeTiming();
  }
}

void reference(benchmark::State& state, const Position* p) {
  install(*p);
  for (auto _ : state) {
    literal::poisk();
    state.PauseTiming();
    GameRecord.BlueToMove ^= 1;
    literal::resmarks();
    state.ResumeTiming();
  }
}

// One move of the rules on the same field: the land the search chooses.
void move(benchmark::State& state, const Position* p) {
  install(*p);
  poisk();
  const int c = BestCol, r = BestRow;
  install(*p);
  NullView view;
  for (auto _ : state) {
    hod(view, c, r);
    state.PauseTiming();
    install(*p);
    state.ResumeTiming();
  }
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  const auto start = std::chrono::steady_clock::now();
  resetGameState();
  for (int size : {64, 128, 254}) makeGames(size, 1000 + size);
  for (int size : {64, 128, 254}) makeWinding(size, 2000 + size);
  for (const auto& shape : benchshapes::shapes()) {
    benchshapes::build(shape, 254, 3000);
    GameRecord.BlueToMove = 0;  // the computer (red) answers the person's walls
    keep(shape.name);
  }
  std::fprintf(stderr, "positions built in %.1f s\n",
               std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  for (const Position& p : positions()) {
    benchmark::RegisterBenchmark(("search/fast/" + p.name).c_str(), fast, &p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("search/reference/" + p.name).c_str(), reference, &p)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("search/hod/" + p.name).c_str(), move, &p)->Unit(benchmark::kMillisecond);
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);

  summary("\n%-20s %12s %14s %12s %14s\n", "position", "fast ms", "reference ms", "ref/fast", "fast/hod");
  for (const Position& p : positions()) {
    const auto at = [&](const char* kind) {
      return reporter.at(std::string("search/") + kind + "/" + p.name);
    };
    const double f = at("fast"), ref = at("reference"), h = at("hod");
    if (f <= 0) continue;
    summary("%-20s %12.3f %14.3f %12.1f %14.1f\n", p.name.c_str(), f * 1e3, ref * 1e3, ref > 0 ? ref / f : 0.0,
                h > 0 ? f / h : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
