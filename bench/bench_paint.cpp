// Painting the board: a full screen of lands, 1920 x 1080, at 13- and 25-pixel
// cells, through the grid's own paint (as a repaint of the whole board does) and as
// bare picture draws, on normal and on double-density screens.
//   build-bench/bin/bench_paint

#include <benchmark/benchmark.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <random>

#include "board/BoardView.h"
#include "board/ImageList.h"
#include "board/StringGrid.h"
#include "game/GameRecord.h"

namespace {

// A 254 x 254 field of realms: blocks of blue and red with free land between, so
// that every kind of picture occurs.
void setUpField() {
  resetGameState();
  GameRecord.ColCount = GameRecord.RowCount = 254;
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> pick(1, 3);
  for (int c = 1; c <= 254; ++c)
    for (int r = 1; r <= 254; ++r) {
      const int block = ((c / 5) * 31 + (r / 4) * 17) % 3;
      GameRecord.Cells[c][r] = std::uint8_t(rng() % 5 == 0 ? pick(rng) : block + 1);
    }
  setring();
  resmarks();
}

constexpr int ScreenW = 1920, ScreenH = 1080;

void BM_GridRepaint(benchmark::State& state) {
  const int cell = int(state.range(0));
  const qreal dpr = state.range(1) / 1.0;
  setUpField();
  TImageList pictures(cell);
  TStringGrid grid;
  grid.SetColCount(254);
  grid.SetRowCount(254);
  grid.SetCellSize(cell);
  grid.OnDrawCell = [&](QPainter& p, int c, int r, const QRect& rect) {
    pictures.Draw(p, rect.left(), rect.top(), PictureIndex(c + 1, r + 1));
  };
  grid.resize(ScreenW, ScreenH);
  grid.horizontalScrollBar()->setValue(cell * 40);
  grid.verticalScrollBar()->setValue(cell * 30);
  QImage screen(grid.viewport()->size() * dpr, QImage::Format_ARGB32_Premultiplied);
  screen.setDevicePixelRatio(dpr);
  grid.viewport()->render(&screen);  // pictures drawn once per density
  const long long before = grid.CellsDrawn();
  for (auto _ : state) {
    grid.viewport()->render(&screen);
    benchmark::ClobberMemory();
  }
  const double cells = double(grid.CellsDrawn() - before) / double(state.iterations());
  state.counters["cells"] = cells;
  state.counters["cells/s"] = benchmark::Counter(cells * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PictureDraws(benchmark::State& state) {
  const int cell = int(state.range(0));
  const qreal dpr = state.range(1) / 1.0;
  setUpField();
  TImageList pictures(cell);
  QImage screen(QSize(ScreenW, ScreenH) * dpr, QImage::Format_ARGB32_Premultiplied);
  screen.setDevicePixelRatio(dpr);
  const int cols = (ScreenW + cell - 1) / cell, rows = (ScreenH + cell - 1) / cell;
  {
    QPainter warm(&screen);
    pictures.Draw(warm, 0, 0, 0);
  }
  for (auto _ : state) {
    QPainter p(&screen);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) pictures.Draw(p, c * cell, r * cell, PictureIndex(c + 1, r + 1));
  }
  state.counters["cells"] = double(cols * rows);
  state.counters["cells/s"] = benchmark::Counter(double(cols * rows) * double(state.iterations()), benchmark::Counter::kIsRate);
}

// Drawing the 34 pictures of a set, as happens once per cell size and density.
void BM_BuildPictures(benchmark::State& state) {
  const int cell = int(state.range(0));
  const qreal dpr = state.range(1) / 1.0;
  for (auto _ : state) {
    TImageList pictures(cell);
    benchmark::DoNotOptimize(pictures.Picture(0, dpr));
  }
}

}  // namespace

BENCHMARK(BM_GridRepaint)->ArgsProduct({{13, 25}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDraws)->ArgsProduct({{13, 25}, {1, 2}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPictures)->ArgsProduct({{13, 25}, {1, 2}})->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
