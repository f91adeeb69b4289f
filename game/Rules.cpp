#include "game/Rules.h"

#include "game/GameView.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "game/ColumnFlood.h"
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
// The open area and the pockets of a move are found for all cells together, a column
// of the field at a time (game/ColumnFlood.h).

Plane Room;     // the cells a flood may enter, a line per column (bit r: row r)
Plane Reached;  // the cells it has reached
FloodSpace Space;

// The pockets step for Mover against Opponent, all pockets at once: every cell of a
// pocket that holds an Opponent land gets both marks lowered, as the capture fill
// from each seed in turn would leave them. Returns whether any did, and leaves them
// in Reached.
bool fillPockets() {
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
    Reached[c] = seeds;
    seeded = seeded || any(seeds);
  }
  if (!seeded) return false;
  flood(Space, Room, Reached, cols, rows, true);
  for (int c = 1; c <= cols; ++c) {
    if (!any(Reached[c])) continue;
    clearRows(EdgeMarks, c, Reached[c]);
    clearRows(FillMarks, c, Reached[c]);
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
    Reached[c] = seeds;
  }
  flood(Space, Room, Reached, cols, rows, false);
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
  if (!fillPockets()) return;
  for (int c = 1; c <= G.ColCount; ++c) FillCount = std::uint16_t(FillCount + popcount(Reached[c]));
}

namespace {

// What the pockets step leaves to do for the cells it filled (Reached): their
// repaints, then the recolouring in the order of the field's scan, columns, then
// rows, ascending. Of the neighbours of a land taken, those that hold Mover or whose
// FillMarks is not 0 are repainted: the one on the left and the one above always
// (taken before it, or not taken at all), the one on the right and the one below
// when they are not taken (a land taken after it is neither Mover's yet nor
// unmarked).
void takeFilled(GameView& view) {
  const int cols = G.ColCount, rows = G.RowCount;
  for (int c = 1; c <= cols; ++c)
    if (any(Reached[c])) view.RepaintColumn(c, Reached[c]);
  const std::uint8_t mover = Mover, opponent = Opponent;
  const bool sound = G.SoundOn == 1;
  const Column inner = rowSpan(2, rows - 1);
  for (int c = 2; c <= cols - 1; ++c) {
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
}

}  // namespace

void zalivka(GameView& view) {
  openArea();
  if (fillPockets()) takeFilled(view);
  resmarks();
}

void takeMarked(GameView& view) {
  const int cols = G.ColCount, rows = G.RowCount;
  const Column field = rowSpan(1, rows);
  for (int c = 0; c < GridSize; ++c)
    Reached[c] = c >= 1 && c <= cols ? packColumn(c, rows, [](int o) { return zeroBytes(at8(FillMarks, o)); }) & field : NoRows;
  takeFilled(view);
  resmarks();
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
      view.ShowWinner(RedLand);
    else if (G.RedLands < G.BlueLands)
      view.ShowWinner(BlueLand);
  }
}
