#include "game/Rules.h"

#include "game/Cp1251.h"
#include "game/GameView.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/Columns.h"

namespace {

using namespace columns;

auto& G = GameRecord;

// ---- The single floods (edgefill, check2, check3) ----
//
// They walk with an explicit stack: a pocket or the open area can hold every cell of
// the largest field, more than the call stack could take. A cell's mark is lowered
// when it is pushed, so each cell enters the stack at most once.

struct CellStack {
  std::uint16_t items[GridSize * GridSize];
  int size = 0;
  void push(int c, int r) { items[size++] = std::uint16_t(c * GridSize + r); }
  bool pop(int& c, int& r) {
    if (size == 0) return false;
    const std::uint16_t v = items[--size];
    c = v / GridSize;
    r = v % GridSize;
    return true;
  }
};
CellStack Stack;

// The pocket fill of check2 and check3, from the cells on Stack (their marks already
// lowered): lowers both marks of every cell of the 8-connected set of cells that are
// neither Mover's nor open, and calls visit(c, r) once for each.
template <class Visit>
void drainPocket(Visit&& visit) {
  int c, r;
  while (Stack.pop(c, r)) {
    visit(c, r);
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        const int nc = c + dc, nr = r + dr;
        if (G.Cells[nc][nr] != Mover && EdgeMarks[nc][nr] != 0 && FillMarks[nc][nr] != 0) {
          EdgeMarks[nc][nr] = 0;
          FillMarks[nc][nr] = 0;
          Stack.push(nc, nr);
        }
      }
  }
}

template <class Visit>
void fillPocket(int c0, int r0, Visit&& visit) {
  EdgeMarks[c0][r0] = 0;
  FillMarks[c0][r0] = 0;
  Stack.push(c0, r0);
  drainPocket(visit);
}

// The edge flood from the cells on Stack (their marks already lowered): lowers
// EdgeMarks of every cell reached from them in steps left, right, up or down over
// cells that are not Mover's.
void drainOpen() {
  int c, r;
  while (Stack.pop(c, r)) {
    const int nb[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : nb)
      if (EdgeMarks[n[0]][n[1]] != 0 && G.Cells[n[0]][n[1]] != Mover) {
        EdgeMarks[n[0]][n[1]] = 0;
        Stack.push(n[0], n[1]);
      }
  }
}

// ---- Whole columns at once ----
//
// The open area and the pockets of a move are found for all cells together, with a
// column of the field held as 256 bits (bit r for row r). Within a column, the runs
// of cells that a flood may enter are filled from their seeds in a few word
// operations; between columns the flood spreads through a work list of columns, so
// that a column is looked at again only when its neighbour has grown. A field whose
// corridors run across is flooded turned over its diagonal, a row to a line; where
// the corridors wind, the flood goes on land by land, as the single floods do, so
// that no shape costs more than those.

Plane Room;           // the cells a flood may enter, a line per column (bit r: row r)
Plane Reached;        // the cells it has reached
Plane RoomAcross;     // Room and Reached with a line per row (bit c: column c)
Plane ReachedAcross;

// Spreads reached over room, from line to line (lines 1..lines, a line being a
// column, or a row when `across`): with `corners` a cell also reaches the diagonal
// neighbours in the next lines (the 8-neighbour fill), else only the cell beside it
// (the 4-neighbour flood). Within a line every run that a cell has reached is
// reached whole, in a few word operations; a line is looked at again only when its
// neighbour has grown. Where the corridors wind, so that the flood would cross the
// lines again and again a few cells at a time, it stops: it returns false and leaves
// on Stack every cell (column, row) reached but not spread from.
bool spread(const Plane& room, Plane& reached, int lines, bool corners, bool across) {
  static Plane reversedRoom;
  for (int i = 1; i <= lines; ++i) reversedRoom[i] = reversed(room[i]);
  int work[GridSize];
  bool listed[GridSize] = {};
  int n = 0;
  for (int i = 1; i <= lines; ++i)
    if (any(reached[i])) work[n++] = i, listed[i] = true;
  // Most fields take a few visits of each line, and each visit takes many cells;
  // winding corridors take a visit per stretch of a corridor and line crossed, a few
  // cells each. At a few check points (twice, four times, ... as many visits as
  // lines) the spread goes on only while it took more cells than visits six times:
  // as many as a flood land by land would have taken in the same time.
  int visits = 0, checkPoint = 2 * lines;
  while (n > 0) {
    if (++visits == checkPoint) {
      int cells = 0;
      for (int i = 1; i <= lines; ++i) cells += popcount(reached[i]);
      if (cells < 6 * visits) break;
      checkPoint *= 2;
    }
    const int i = work[--n];
    listed[i] = false;
    const Column from = corners ? reached[i] | shiftedDown(reached[i]) | shiftedUp(reached[i]) : reached[i];
    for (const int next : {i - 1, i + 1}) {
      if (next < 1 || next > lines) continue;
      const Column seeds = without(from & room[next], reached[next]);
      if (!any(seeds)) continue;
      reached[next] = reached[next] | runsWithSeeds(seeds, room[next], reversedRoom[next]);
      if (!listed[next]) work[n++] = next, listed[next] = true;
    }
  }
  if (n == 0) return true;

  // The lines still listed hold what has been reached but not spread from.
  for (int k = 0; k < n; ++k) {
    const int i = work[k];
    for (int w = 0; w < 4; ++w)
      for (std::uint64_t b = reached[i].w[w]; b != 0; b &= b - 1) {
        const int bit = 64 * w + std::countr_zero(b);
        Stack.push(across ? bit : i, across ? i : bit);
      }
  }
  return false;
}

// Floods Room into Reached, both by columns, from the seeds already in Reached: in
// the field turned over its diagonal when its runs are much longer across the rows
// than down the columns (corridors that run across), and land by land, as the single
// floods go, where the corridors wind. Returns with Reached complete and, where it
// went land by land, the marks of every cell reached already lowered.
void flood(bool corners) {
  const int cols = G.ColCount, rows = G.RowCount;
  for (int c = cols + 1; c < GridSize; ++c) Room[c] = Reached[c] = NoRows;
  Room[0] = Reached[0] = NoRows;
  int cells = 0, downRuns = 0;
  for (int c = 1; c <= cols; ++c) {
    cells += popcount(Room[c]);
    downRuns += popcount(without(Room[c], shiftedDown(Room[c])));
  }
  bool done;
  if (4 * downRuns > cells && (transpose(Room, RoomAcross), 2 * runsOf(RoomAcross, rows) < downRuns)) {
    // Short runs down, long across.
    transpose(Reached, ReachedAcross);
    for (int r = 1; r <= rows; ++r)
      if (any(ReachedAcross[r])) ReachedAcross[r] = runsWithSeeds(ReachedAcross[r], RoomAcross[r], reversed(RoomAcross[r]));
    done = spread(RoomAcross, ReachedAcross, rows, corners, true);
    transpose(ReachedAcross, Reached);
  } else {
    done = spread(Room, Reached, cols, corners, false);
  }
  if (done) return;

  // Land by land from where the spread stopped.
  for (int c = 1; c <= cols; ++c) {
    if (!any(Reached[c])) continue;
    clearRows(EdgeMarks, c, Reached[c]);
    if (corners) clearRows(FillMarks, c, Reached[c]);
  }
  if (corners)
    drainPocket([](int, int) {});
  else
    drainOpen();
  auto& marks = corners ? FillMarks : EdgeMarks;
  for (int c = 1; c <= cols; ++c)
    Reached[c] = Room[c] & packColumn(c, rows, [&](int o) { return zeroBytes(at8(marks, o)); });
}

// The pockets step for Mover against Opponent, all pockets at once: every cell of a
// pocket that holds an Opponent land gets both marks lowered and is passed to
// visit(c, rows), a column at a time. Returns whether any was, and leaves them in
// Reached.
template <class Visit>
bool fillPockets(Visit&& visit) {
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint64_t mover = Mover * Ones, opponent = Opponent * Ones;
  const Column field = rowSpan(1, rows), inner = rowSpan(2, rows - 1);
  bool seeded = false;
  for (int c = 1; c <= cols; ++c) {
    Room[c] = packColumn(c, rows, [&](int o) {
      return nonZeroBytes(at8(G.Cells, o) ^ mover) & nonZeroBytes(at8(EdgeMarks, o)) & nonZeroBytes(at8(FillMarks, o));
    }) & field;
    Reached[c] = NoRows;
    if (c < 2 || c > cols - 1 || !any(Room[c])) continue;
    const Column seeds = packColumn(c, rows, [&](int o) { return zeroBytes(at8(G.Cells, o) ^ opponent); }) & Room[c] & inner;
    if (!any(seeds)) continue;
    Reached[c] = runsWithSeeds(seeds, Room[c], reversed(Room[c]));
    seeded = true;
  }
  if (!seeded) return false;
  flood(true);
  for (int c = 1; c <= cols; ++c) {
    if (!any(Reached[c])) continue;
    clearRows(EdgeMarks, c, Reached[c]);
    clearRows(FillMarks, c, Reached[c]);
    visit(c, Reached[c]);
  }
  return true;
}

std::uint16_t& landsOf(std::uint8_t side) { return side == BlueLand ? G.BlueLands : G.RedLands; }

}  // namespace

void edgefill(int c0, int r0) {
  EdgeMarks[c0][r0] = 0;
  Stack.push(c0, r0);
  drainOpen();
}

// The same as calling edgefill on every cell of the outermost rows and columns whose
// EdgeMarks is not 0 and that is not Mover's, all cells at once: those cells and
// every cell reached from them in steps left, right, up or down over such cells get
// EdgeMarks 0.
void openArea() {
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint64_t mover = Mover * Ones;
  const Column field = rowSpan(1, rows), edgeRows = rowSpan(1, 1) | rowSpan(rows, rows);
  for (int c = 1; c <= cols; ++c) {
    Room[c] = packColumn(c, rows, [&](int o) { return nonZeroBytes(at8(G.Cells, o) ^ mover) & nonZeroBytes(at8(EdgeMarks, o)); }) & field;
    const Column seeds = (c == 1 || c == cols) ? Room[c] : Room[c] & edgeRows;
    Reached[c] = any(seeds) ? runsWithSeeds(seeds, Room[c], reversed(Room[c])) : NoRows;
  }
  flood(false);
  for (int c = 1; c <= cols; ++c)
    if (any(Reached[c])) clearRows(EdgeMarks, c, Reached[c]);
}

void check2(GameView& view, int c, int r) {
  fillPocket(c, r, [&](int vc, int vr) { view.RepaintCell(vc, vr); });
}

void check3(int c, int r) {
  fillPocket(c, r, [](int, int) { ++FillCount; });
}

void countPockets() {
  fillPockets([](int, const Column& rows) { FillCount = std::uint16_t(FillCount + popcount(rows)); });
}

void zalivka(GameView& view) {
  openArea();
  // The pockets step, every pocket with an Opponent land at once, as the capture
  // fill from each seed in turn would leave them.
  const bool filled = fillPockets([&](int c, const Column& rows) { view.RepaintColumn(c, rows); });

  // The recolouring, of the cells whose FillMarks the fill lowered (Reached), in
  // the order of the field's scan: columns, then rows, ascending. Of the neighbours
  // of a land taken, those that hold Mover or whose FillMarks is not 0 are repainted:
  // the one on the left and the one above always (taken before it, or not taken at
  // all), the one on the right and the one below when they are not taken (a land
  // taken after it is neither Mover's yet nor unmarked).
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t mover = Mover, opponent = Opponent;
  const bool sound = G.SoundOn == 1;
  const Column inner = rowSpan(2, rows - 1);
  for (int c = 2; filled && c <= cols - 1; ++c) {
    const Column lands = Reached[c] & inner;
    if (!any(lands)) continue;
    const int taken = popcount(lands);
    const int enemies = popcount(lands & packColumn(c, rows, [&](int o) { return zeroBytes(at8(G.Cells, o) ^ (opponent * Ones)); }));
    landsOf(opponent) = std::uint16_t(landsOf(opponent) - enemies);
    G.FreeLands = std::uint16_t(G.FreeLands - (taken - enemies));
    landsOf(mover) = std::uint16_t(landsOf(mover) + taken);
    setRows(G.Cells, c, lands, mover);
    const Column around[4] = {lands, lands, without(lands, Reached[c + 1]), without(lands, shiftedUp(Reached[c]))};
    view.CaptureColumn(c, lands, around, sound);
  }
  resmarks();
}

std::string WinnerText(bool redWins) {
  const std::string name = redWins ? G.RedName.str() : G.BlueName.str();
  const char* suffix;
  if (G.RussianUI != 0)
    suffix = redWins ? " (красный) победил !" : " (синий) победил !";
  else
    suffix = redWins ? " (red) is winner !" : " (blue) is winner !";
  return name + " " + Utf8ToCp1251(suffix);
}

void hod(GameView& view, int c, int r) {
  if (G.BlueToMove == 1) {
    G.Cells[c][r] = BlueLand;
    ++G.BlueLands;
    Opponent = RedLand;
  } else {
    G.Cells[c][r] = RedLand;
    ++G.RedLands;
    Opponent = BlueLand;
  }
  Mover = G.Cells[c][r];
  --G.FreeLands;

  view.RepaintCell(c, r);
  if (c > 1 && G.Cells[c - 1][r] == Mover) view.RepaintCell(c - 1, r);
  if (r > 1 && G.Cells[c][r - 1] == Mover) view.RepaintCell(c, r - 1);
  if (c < G.ColCount && G.Cells[c + 1][r] == Mover) view.RepaintCell(c + 1, r);
  if (r < G.RowCount && G.Cells[c][r + 1] == Mover) view.RepaintCell(c, r + 1);

  zalivka(view);

  G.BlueToMove ^= 1;
  view.RefreshPanels();
  if (G.SoundOn == 1) view.Beep();

  if (G.FreeLands == 0) {
    NetActive = 0;
    if (G.RedLands > G.BlueLands)
      view.ShowWinner(WinnerText(true));
    else if (G.RedLands < G.BlueLands)
      view.ShowWinner(WinnerText(false));
  }
}
