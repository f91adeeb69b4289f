#include "game/ColumnFlood.h"

namespace columns {

namespace {

// Spreads reached over room, from line to line (lines 1..lines, a line being a
// column, or a row when `across`): with `corners` a cell also reaches the diagonal
// neighbours in the next lines, else only the cell beside it. Within a line every
// run that a cell has reached is reached whole; a line is looked at again only when
// its neighbour has grown. Where the corridors wind it stops: it returns the number
// of cells it left on the stack, every cell (column, row) reached but not spread
// from, or 0 when the flood is complete.
int spread(FloodSpace& space, const Plane& room, Plane& reached, int lines, bool corners, bool across) {
  Plane& reversedRoom = space.reversedRoom;
  for (int i = 1; i <= lines; ++i) reversedRoom[i] = reversed(room[i]);
  int work[GridSize];
  bool listed[GridSize] = {};
  int n = 0;
  for (int i = 1; i <= lines; ++i)
    if (any(reached[i])) {
      reached[i] = runsWithSeeds(reached[i], room[i], reversedRoom[i]);
      work[n++] = i, listed[i] = true;
    }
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
  // The lines still listed hold what has been reached but not spread from.
  int size = 0;
  for (int k = 0; k < n; ++k) {
    const int i = work[k];
    forRows(reached[i], [&](int bit) {
      space.stack[size++] = std::uint16_t(across ? bit * GridSize + i : i * GridSize + bit);
    });
  }
  return size;
}

// Land by land from the cells on the stack, as a flood of single steps goes.
void drain(FloodSpace& space, const Plane& room, Plane& reached, int size, bool corners) {
  std::uint16_t* const stack = space.stack;
  const auto visit = [&](int c, int r) {
    const std::uint64_t bit = std::uint64_t(1) << (r & 63);
    std::uint64_t& word = reached[c].w[r >> 6];
    if ((room[c].w[r >> 6] & bit) != 0 && (word & bit) == 0) {
      word |= bit;
      stack[size++] = std::uint16_t(c * GridSize + r);
    }
  };
  while (size > 0) {
    const int v = stack[--size];
    const int c = v >> 8, r = v & 0xFF;
    visit(c - 1, r);
    visit(c + 1, r);
    visit(c, r - 1);
    visit(c, r + 1);
    if (corners) {
      visit(c - 1, r - 1);
      visit(c - 1, r + 1);
      visit(c + 1, r - 1);
      visit(c + 1, r + 1);
    }
  }
}

}  // namespace

namespace {

// The flood by lines; returns how many cells it left on the stack to go on from land
// by land.
int spreadAll(FloodSpace& space, Plane& room, Plane& reached, int cols, int rows, bool corners) {
  for (int c = cols + 1; c < GridSize; ++c) room[c] = reached[c] = NoRows;
  room[0] = reached[0] = NoRows;
  int cells = 0, downRuns = 0;
  for (int c = 1; c <= cols; ++c) {
    cells += popcount(room[c]);
    downRuns += popcount(without(room[c], shiftedDown(room[c])));
  }
  int left;
  if (4 * downRuns > cells && (transpose(room, space.across), 2 * runsOf(space.across, rows) < downRuns)) {
    // Short runs down, long across.
    Plane& reachedAcross = space.reachedAcross;
    transpose(reached, reachedAcross);
    left = spread(space, space.across, reachedAcross, rows, corners, true);
    transpose(reachedAcross, reached);
  } else {
    left = spread(space, room, reached, cols, corners, false);
  }
  return left;
}

}  // namespace

void flood(FloodSpace& space, Plane& room, Plane& reached, int cols, int rows, bool corners) {
  if (const int left = spreadAll(space, room, reached, cols, rows, corners); left > 0) drain(space, room, reached, left, corners);
}

bool floodUnlessWinding(FloodSpace& space, Plane& room, Plane& reached, int cols, int rows, bool corners) {
  return spreadAll(space, room, reached, cols, rows, corners) == 0;
}

}  // namespace columns
