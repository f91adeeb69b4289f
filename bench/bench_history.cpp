// The history behind Undo and Redo: taking back a move that captured the whole
// largest field (the history alone, and with the board's repaint marks of every land
// it changes and of their neighbours, as the window asks them of the grid), keeping
// a move in the history, and the memory that the history of a whole 254 x 254 game
// holds (random games of two players played to the end with the rules).
//
//   build-bench/bin/bench_history
//
// At the end a table on standard error gives the times and the memory.

#include <benchmark/benchmark.h>

#include "Table.h"

#include <QtWidgets/QApplication>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "board/MoveHistory.h"
#include "board/StringGrid.h"
#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/Rules.h"

namespace {

class QuietView : public GameView {
 public:
  void RepaintCell(int, int) override {}
  void RefreshPanels() override {}
  void Beep() override {}
  void ShowWinner(std::uint8_t) override {}
};

// Blue's wall around the largest field but one land of it, red and free land inside:
// blue's move at that land captures 252 x 252 lands.
void wholeFieldCapture(MoveHistory& history) {
  resetGameState();
  TGameRecord& G = GameRecord;
  G.ColCount = G.RowCount = 254;
  G.BlueToMove = 1;
  G.BlueLands = G.RedLands = G.FreeLands = 0;
  for (int c = 1; c <= 254; ++c)
    for (int r = 1; r <= 254; ++r) {
      const bool wall = c == 1 || r == 1 || c == 254 || r == 254;
      std::uint8_t v = wall ? BlueLand : (c + r) % 5 ? RedLand : FreeLand;
      if (c == 254 && r == 127) v = FreeLand;
      G.Cells[c][r] = v;
      ++(v == BlueLand ? G.BlueLands : v == RedLand ? G.RedLands : G.FreeLands);
    }
  setring();
  resmarks();
  QuietView view;
  history.BeginMove(G);
  hod(view, 254, 127);
  history.EndMove(G, 254, 127, true);
}

void BM_UndoWholeFieldCapture(benchmark::State& state) {
  const bool marks = state.range(0) != 0;
  MoveHistory history;
  wholeFieldCapture(history);
  TStringGrid grid;
  grid.SetColCount(254);
  grid.SetRowCount(254);
  grid.SetCellSize(13);
  const MoveHistory::Changed repaint = [&grid](int c, int r) {
    grid.InvalidateCell(c - 1, r - 1);
    grid.InvalidateCell(c - 2, r - 1);
    grid.InvalidateCell(c, r - 1);
    grid.InvalidateCell(c - 1, r - 2);
    grid.InvalidateCell(c - 1, r);
  };
  for (auto _ : state) {
    history.Undo(GameRecord, marks ? repaint : MoveHistory::Changed());
    state.PauseTiming();
    history.Redo(GameRecord);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoWholeFieldCapture)->Arg(0)->Arg(1)->ArgNames({"marks"})->Unit(benchmark::kMicrosecond);

// Random games of two players on the largest field, played to the end with the rules,
// every move kept in the history.
struct WholeGame {
  std::size_t moves = 0, bytes = 0;
  double keepSeconds = 0;
};

WholeGame playWholeGame(unsigned seed) {
  resetGameState();
  NewGame g;
  g.Cols = g.Rows = 254;
  newpos(g);
  MoveHistory history;
  QuietView view;
  std::mt19937 rng(seed);
  std::vector<int> free;
  for (int c = 1; c <= 254; ++c)
    for (int r = 1; r <= 254; ++r)
      if (GameRecord.Cells[c][r] == FreeLand) free.push_back(c * GridSize + r);
  std::shuffle(free.begin(), free.end(), rng);
  WholeGame out;
  for (const int cell : free) {
    const int c = cell / GridSize, r = cell % GridSize;
    if (GameRecord.Cells[c][r] != FreeLand) continue;  // captured meanwhile
    history.BeginMove(GameRecord);
    hod(view, c, r);
    history.EndMove(GameRecord, c, r, true);
  }
  out.moves = history.Done();
  out.bytes = history.Bytes();
  return out;
}

// The first game of the last run, for the summary (none when a filter left the run out).
WholeGame firstWholeGame;

void BM_HistoryOfAWholeGame(benchmark::State& state) {
  WholeGame game;
  for (auto _ : state) {
    game = playWholeGame(unsigned(state.iterations() + 1));
    if (state.iterations() == 0) firstWholeGame = game;
  }
  state.counters["moves"] = double(game.moves);
  state.counters["KiB"] = double(game.bytes) / 1024.0;
  state.counters["bytes_per_move"] = double(game.bytes) / double(game.moves);
}
BENCHMARK(BM_HistoryOfAWholeGame)->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  TableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const WholeGame& game = firstWholeGame;
  summary("\nUndo of a whole-field capture (63 500 lands): %.0f us, with the board's repaint marks %.0f us\n",
          reporter.at("BM_UndoWholeFieldCapture/marks:0") * 1e6, reporter.at("BM_UndoWholeFieldCapture/marks:1") * 1e6);
  if (game.moves > 0)
    summary("History of a whole 254 x 254 game: %zu moves, %.0f KiB (%.1f bytes a move)\n", game.moves,
            double(game.bytes) / 1024.0, double(game.bytes) / double(game.moves));
  benchmark::Shutdown();
  return 0;
}
