// Painting the board as a player sees it, through the grid's own paint into the
// window's backing store (on the offscreen platform): a repaint of the whole board,
// a scroll of the board from corner to corner, and a move that captures 250 x 250
// lands from the key to the painted board, on a screen of 3840 x 2160 pixels at
// 13-pixel cells (and at 25); besides, bare picture draws and the drawing of a
// picture set.
//
//   build-bench/bin/bench_paint
//
// The program runs its benchmarks once at the pixel ratio of 1 and once more, in a
// second process, at 2 (the same screen, 1920 x 1080 points of two pixels each).
// Under --benchmark_format=json the two runs make one document: every benchmark
// carries its "pixel_ratio", and those of the second run are named "ratio2/...".

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "board/ImageList.h"
#include "board/StringGrid.h"
#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/PictureIndex.h"
#include "game/Rules.h"

namespace {

constexpr int ScreenW = 3840, ScreenH = 2160;

qreal ratio() { return qEnvironmentVariableIntValue("QT_SCALE_FACTOR") == 2 ? 2.0 : 1.0; }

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

// Blue walls in columns and rows 2 and 253 around 250 x 250 lands with one red land
// inside, open at (2, 3): blue's move there takes the 250 x 250 lands.
void setUpCapture() {
  resetGameState();
  newpos(NewGame{254, 254, true, 0, 1});
  auto& G = GameRecord;
  for (int c = 1; c <= 254; ++c)
    for (int r = 1; r <= 254; ++r) G.Cells[c][r] = FreeLand;
  for (int i = 2; i <= 253; ++i) G.Cells[i][2] = G.Cells[i][253] = G.Cells[2][i] = G.Cells[253][i] = BlueLand;
  G.Cells[2][3] = FreeLand;
  G.Cells[127][127] = RedLand;
  G.BlueLands = 4 * 251 - 1;
  G.RedLands = 1;
  G.FreeLands = std::uint16_t(254 * 254 - G.BlueLands - G.RedLands);
  G.BlueToMove = 1;
  G.SoundOn = 0;
}

// The board of the main window: the grid in a window of the screen's size, painting
// the pictures of the lands, and marked by the rules as the main window marks it.
struct Board : GameView {
  TImageList pictures;
  TStringGrid grid;
  explicit Board(int cell) : pictures(cell) {
    grid.SetColCount(254);
    grid.SetRowCount(254);
    grid.SetCellSize(cell);
    grid.OnDrawCell = [this](QPainter& p, int c, int r, const QRect& rect) {
      pictures.Draw(p, rect.left(), rect.top(), PictureIndex(c + 1, r + 1));
    };
    grid.OnCellImage = [this](int c, int r, qreal dpr) -> const QImage& {
      return pictures.Tile(PictureIndex(c + 1, r + 1), dpr);
    };
    grid.resize(QSize(ScreenW, ScreenH) / ratio());
    grid.show();
    paintNow();
  }
  // What the event loop does next: the marks go to Qt, and Qt paints.
  void paintNow() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(&grid, QEvent::UpdateRequest);
    QCoreApplication::processEvents();
  }
  void RepaintCell(int c, int r) override { grid.InvalidateCell(c - 1, r - 1); }
  void RepaintColumn(int c, const columns::Column& rows) override { grid.InvalidateColumn(c - 1, columns::shiftedUp(rows).w); }
  void CaptureColumn(int c, const columns::Column& lands, const columns::Column (&around)[4], bool) override {
    using namespace columns;
    grid.InvalidateColumn(c - 2, shiftedUp(around[0]).w);
    grid.InvalidateColumn(c - 1, shiftedUp(lands | shiftedUp(around[1]) | shiftedDown(around[3])).w);
    grid.InvalidateColumn(c, shiftedUp(around[2]).w);
  }
  void RefreshPanels() override {}
  void Beep() override {}
  void ShowWinner(std::uint8_t) override {}
};

void countCells(benchmark::State& state, const TStringGrid& grid, long long before) {
  const double cells = double(grid.CellsDrawn() - before) / double(state.iterations());
  state.counters["cells"] = cells;
  state.counters["dpr"] = ratio();
}

void BM_FullRepaint(benchmark::State& state) {
  setUpField();
  Board b(int(state.range(0)));
  const long long before = b.grid.CellsDrawn();
  for (auto _ : state) {
    b.grid.InvalidateAll();
    b.paintNow();
  }
  countCells(state, b.grid, before);
}

// The current cell jumps between two corners of the field: the board scrolls by its
// whole height and width.
void BM_ScrollCornerToCorner(benchmark::State& state) {
  setUpField();
  Board b(int(state.range(0)));
  const long long before = b.grid.CellsDrawn();
  bool far = false;
  for (auto _ : state) {
    far = !far;
    b.grid.SetCurrent(far ? 253 : 0, far ? 253 : 0);
    b.paintNow();
  }
  countCells(state, b.grid, before);
}

// Blue's move that takes 250 x 250 lands, from the move to the painted board.
void BM_CaptureToPainted(benchmark::State& state) {
  setUpCapture();
  static TGameRecord before;
  std::memcpy(&before, &GameRecord, sizeof before);
  Board b(int(state.range(0)));
  b.grid.SetCurrent(1, 2);
  b.paintNow();
  const long long cellsBefore = b.grid.CellsDrawn();
  for (auto _ : state) {
    hod(b, 2, 3);
    b.paintNow();
    state.PauseTiming();
    if (GameRecord.BlueLands < 250 * 250) state.SkipWithError("the move took nothing");
    std::memcpy(&GameRecord, &before, sizeof before);
    b.grid.InvalidateAll();
    b.paintNow();
    state.ResumeTiming();
  }
  countCells(state, b.grid, cellsBefore);
}

void BM_PictureDraws(benchmark::State& state) {
  const int cell = int(state.range(0));
  const qreal dpr = ratio();
  setUpField();
  TImageList pictures(cell);
  QImage screen(QSize(ScreenW, ScreenH), QImage::Format_RGB32);
  screen.setDevicePixelRatio(dpr);
  // The lands that the screen shows: no more than the field has.
  const int cols = std::min(254, int(ScreenW / dpr + cell - 1) / cell);
  const int rows = std::min(254, int(ScreenH / dpr + cell - 1) / cell);
  for (auto _ : state) {
    QPainter p(&screen);
    for (int c = 0; c < cols; ++c)
      for (int r = 0; r < rows; ++r) pictures.Draw(p, c * cell, r * cell, PictureIndex(c + 1, r + 1));
  }
  state.counters["cells"] = double(cols * rows);
}

// Drawing the 34 pictures of a set, as happens once per cell size and density.
void BM_BuildPictures(benchmark::State& state) {
  const int cell = int(state.range(0));
  for (auto _ : state) {
    TImageList pictures(cell);
    benchmark::DoNotOptimize(pictures.Tile(0, ratio()));
  }
}

}  // namespace

BENCHMARK(BM_FullRepaint)->Arg(13)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollCornerToCorner)->Arg(13)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureToPainted)->Arg(13)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PictureDraws)->Arg(13)->Arg(25)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildPictures)->Arg(13)->Arg(25)->Unit(benchmark::kMillisecond);

namespace {

// The output format that Google Benchmark's flags ask for: --benchmark_format, else
// the BENCHMARK_FORMAT variable, else the console's.
std::string outputFormat(int argc, char** argv) {
  std::string format = qEnvironmentVariable("BENCHMARK_FORMAT", QStringLiteral("console")).toStdString();
  const std::string flag = "--benchmark_format=";
  for (int i = 1; i < argc; ++i)
    if (std::string arg = argv[i]; arg.rfind(flag, 0) == 0) format = arg.substr(flag.size());
  return format;
}

// The runs of both pixel ratios as one JSON document: the context of the first, and
// the benchmarks of both, each with its ratio, those of the second renamed.
QByteArray joinedJson(const std::string& first, const QByteArray& second) {
  QJsonObject document = QJsonDocument::fromJson(QByteArray::fromStdString(first)).object();
  QJsonArray all;
  const auto add = [&all](const QJsonArray& runs, double ratio, const QString& prefix) {
    for (const QJsonValue& value : runs) {
      QJsonObject run = value.toObject();
      for (const char* key : {"name", "run_name"})
        if (run.contains(QLatin1String(key))) run[QLatin1String(key)] = prefix + run[QLatin1String(key)].toString();
      run[QStringLiteral("pixel_ratio")] = ratio;
      all.append(run);
    }
  };
  add(document[QStringLiteral("benchmarks")].toArray(), 1, QString());
  add(QJsonDocument::fromJson(second).object()[QStringLiteral("benchmarks")].toArray(), 2, QStringLiteral("ratio2/"));
  document[QStringLiteral("benchmarks")] = all;
  return QJsonDocument(document).toJson();
}

}  // namespace

int main(int argc, char** argv) {
  const bool second = qEnvironmentVariableIsSet("QT_SCALE_FACTOR");
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  std::vector<char*> args(argv, argv + argc);
  const bool json = !second && outputFormat(argc, argv) == "json";
  int n = argc;
  benchmark::Initialize(&n, argv);
  if (benchmark::ReportUnrecognizedArguments(n, argv)) return 1;
  std::fprintf(stderr, "pixel ratio %g\n", ratio());
  std::ostringstream firstRun;
  if (json) {
    // Kept until the second run's document has come.
    benchmark::BenchmarkReporter* display = benchmark::CreateDefaultDisplayReporter();
    display->SetOutputStream(&firstRun);
    benchmark::RunSpecifiedBenchmarks(display);
  } else {
    benchmark::RunSpecifiedBenchmarks();
  }
  benchmark::Shutdown();
  if (second) return 0;
  // Once more at the pixel ratio of 2.
  QStringList rest;
  for (std::size_t i = 1; i < args.size(); ++i) rest << QString::fromLocal8Bit(args[i]);
  QProcess again;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
  again.setProcessEnvironment(env);
  again.setProcessChannelMode(json ? QProcess::ForwardedErrorChannel : QProcess::ForwardedChannels);
  again.start(QCoreApplication::applicationFilePath(), rest);
  again.waitForFinished(-1);
  if (json) {
    const QByteArray joined = joinedJson(firstRun.str(), again.readAllStandardOutput());
    std::fwrite(joined.constData(), 1, std::size_t(joined.size()), stdout);
  }
  return again.exitCode();
}
