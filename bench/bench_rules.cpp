// The cost of one move (the land taken, the edge flood, the capture, the reset of
// the marks) on square fields early, in the middle and late in random games, on the
// largest field laid out in the shapes that are hardest for a flood (against the
// same move with plain floods that go land by land), the worst case of a capture of
// nearly the whole largest field, and the set-up of a new game on the largest field.
//
// At the end a table on standard error gives, per shape, both times and plain / ours.

#include <benchmark/benchmark.h>

#include "Table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <cstring>
#include <random>
#include <vector>

#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/Rules.h"
#include "Shapes.h"
#include "LiteralSearch.h"

namespace {

// Marks the lands to redraw in a set of bits, as the board does, and counts the rest.
class QuietView : public GameView {
 public:
  std::uint64_t dirty[GridSize][4] = {};
  long calls = 0;
  void RepaintCell(int c, int r) override { dirty[c][r >> 6] |= std::uint64_t(1) << (r & 63); }
  void RepaintColumn(int c, const columns::Column& rows) override { mark(c, rows); }
  void CaptureColumn(int c, const columns::Column& lands, const columns::Column (&around)[4], bool beep) override {
    using namespace columns;
    mark(c - 1, around[0]);
    mark(c, lands | shiftedUp(around[1]) | shiftedDown(around[3]));
    mark(c + 1, around[2]);
    if (beep) calls += popcount(lands);
  }
  void RefreshPanels() override { ++calls; }
  void Beep() override { ++calls; }
  void ShowWinner(std::uint8_t) override { ++calls; }

 private:
  void mark(int c, const columns::Column& rows) {
    for (int k = 0; k < 4; ++k) dirty[c][k] |= rows.w[k];
  }
};

std::vector<std::pair<int, int>> freeLands() {
  std::vector<std::pair<int, int>> out;
  for (int c = 1; c <= GameRecord.ColCount; ++c)
    for (int r = 1; r <= GameRecord.RowCount; ++r)
      if (GameRecord.Cells[c][r] == FreeLand) out.emplace_back(c, r);
  return out;
}

// A random game on a size x size field, played until `freePercent` of the lands
// are still free.
void randomGame(int size, int freePercent, std::mt19937& rng) {
  resetGameState();
  newpos(NewGame{size, size, true, 0, 2});
  GameRecord.SoundOn = 1;
  QuietView view;
  const int stopAt = size * size * freePercent / 100;
  std::vector<std::pair<int, int>> free = freeLands();
  std::shuffle(free.begin(), free.end(), rng);
  while (GameRecord.FreeLands > stopAt && !free.empty()) {
    const auto [c, r] = free.back();
    free.pop_back();
    if (GameRecord.Cells[c][r] == FreeLand) hod(view, c, r);  // a capture may have taken it
  }
}

TGameRecord Snapshot;

// One move on a position of a random game; every iteration plays another free land
// of the same position, which is restored (untimed) after the move.
void BM_Move(benchmark::State& state) {
  const int size = int(state.range(0));
  const int freePercent = int(state.range(1));
  std::mt19937 rng(20240601u + unsigned(size * 100 + freePercent));
  randomGame(size, freePercent, rng);
  std::memcpy(&Snapshot, &GameRecord, sizeof Snapshot);
  std::vector<std::pair<int, int>> moves = freeLands();
  std::shuffle(moves.begin(), moves.end(), rng);
  QuietView view;
  std::size_t next = 0;
  long captured = 0, played = 0;
  for (auto _ : state) {
    const auto [c, r] = moves[next++ % moves.size()];
    const int freeBefore = GameRecord.FreeLands;
    hod(view, c, r);
    state.PauseTiming();
    captured += freeBefore - 1 - GameRecord.FreeLands;
    ++played;
    std::memcpy(&GameRecord, &Snapshot, sizeof Snapshot);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(view.calls);
  benchmark::DoNotOptimize(view.dirty);
  state.counters["free_lands"] = double(Snapshot.FreeLands);
  state.counters["free_taken_per_move"] = played ? double(captured) / double(played) : 0.0;
}
BENCHMARK(BM_Move)
    ->ArgNames({"size", "free%"})
    ->ArgsProduct({{16, 64, 128, 254}, {95, 50, 10}})
    ->Unit(benchmark::kMicrosecond);

// The worst move: the largest field walled in by blue but for one gap at the edge,
// one red land inside; blue closes the gap and takes 252 x 252 lands.
void BM_CaptureOfNearlyTheWholeField(benchmark::State& state) {
  resetGameState();
  newpos(NewGame{254, 254, true, 0, 1});
  auto& G = GameRecord;
  G.BlueLands = G.RedLands = 0;
  for (int c = 1; c <= 254; ++c)
    for (int r = 1; r <= 254; ++r) {
      const bool border = c == 1 || r == 1 || c == 254 || r == 254;
      G.Cells[c][r] = border ? BlueLand : FreeLand;
    }
  G.Cells[127][1] = FreeLand;
  G.Cells[127][127] = RedLand;
  G.BlueLands = 4 * 253 - 1;
  G.RedLands = 1;
  G.FreeLands = std::uint16_t(254 * 254 - G.BlueLands - G.RedLands);
  G.BlueToMove = 1;
  G.SoundOn = 1;
  std::memcpy(&Snapshot, &GameRecord, sizeof Snapshot);
  QuietView view;
  for (auto _ : state) {
    hod(view, 127, 1);
    state.PauseTiming();
    if (GameRecord.BlueLands != 254 * 254) state.SkipWithError("the capture did not take the field");
    std::memcpy(&GameRecord, &Snapshot, sizeof Snapshot);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(view.calls);
  benchmark::DoNotOptimize(view.dirty);
}
BENCHMARK(BM_CaptureOfNearlyTheWholeField)->Unit(benchmark::kMicrosecond);

// A new game on the largest field, with the marks brought to rest as every
// installation of a game does.
void BM_NewGameLargestField(benchmark::State& state) {
  resetGameState();
  for (auto _ : state) {
    newpos(NewGame{254, 254, true, 0, 2});
    resmarks();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_NewGameLargestField)->Unit(benchmark::kMicrosecond);

// One move with plain floods, land by land: the open area by side steps from every
// land of the outermost rows and columns, each pocket by side and corner steps from
// its first enemy land; then the same requests, recolouring and reset as the rules'.
void plainHod(GameView& view, int c, int r) {
  auto& G = GameRecord;
  Mover = G.BlueToMove == 1 ? BlueLand : RedLand;
  Opponent = otherSide(Mover);
  G.Cells[c][r] = Mover;
  ++(Mover == BlueLand ? G.BlueLands : G.RedLands);
  --G.FreeLands;
  literal::openArea();
  const int cols = G.ColCount, rows = G.RowCount;
  for (int pc = 2; pc <= cols - 1; ++pc)
    for (int pr = 2; pr <= rows - 1; ++pr)
      if (EdgeMarks[pc][pr] != 0 && FillMarks[pc][pr] != 0 && G.Cells[pc][pr] == Opponent) literal::check3(pc, pr);
  takeMarked(view);
  G.BlueToMove ^= 1;
  view.RefreshPanels();
  if (G.SoundOn == 1) view.Beep();
}

// One move on a shape; every iteration plays another free land of the same
// position, which is restored (untimed) after the move.
void moveOnShape(benchmark::State& state, const benchshapes::Shape* shape, bool plain) {
  resetGameState();
  benchshapes::build(*shape, 254, 4242);
  GameRecord.SoundOn = 1;
  std::memcpy(&Snapshot, &GameRecord, sizeof Snapshot);
  std::mt19937 rng(99);
  std::vector<std::pair<int, int>> moves = freeLands();
  std::shuffle(moves.begin(), moves.end(), rng);
  QuietView view;
  std::size_t next = 0;
  for (auto _ : state) {
    const auto [c, r] = moves[next++ % moves.size()];
    if (plain)
      plainHod(view, c, r);
    else
      hod(view, c, r);
    state.PauseTiming();
    std::memcpy(&GameRecord, &Snapshot, sizeof Snapshot);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(view.dirty);
}


}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  for (const auto& shape : benchshapes::shapes()) {
    benchmark::RegisterBenchmark(("move/" + shape.name).c_str(), moveOnShape, &shape, false)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("plain/" + shape.name).c_str(), moveOnShape, &shape, true)
        ->Unit(benchmark::kMicrosecond);
  }
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  summary("\n%-20s %10s %10s %12s\n", "254 x 254 shape", "move us", "plain us", "plain/move");
  for (const auto& shape : benchshapes::shapes()) {
    const auto at = [&](const char* kind) {
      return reporter.at(std::string(kind) + "/" + shape.name);
    };
    const double ours = at("move"), plain = at("plain");
    if (ours <= 0) continue;
    summary("%-20s %10.1f %10.1f %12.2f\n", shape.name.c_str(), ours * 1e6, plain * 1e6, plain > 0 ? plain / ours : 0.0);
  }
  benchmark::Shutdown();
  return 0;
}
