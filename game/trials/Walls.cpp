#include "game/trials/Walls.h"

#include <algorithm>
#include <bit>

#include "game/trials/Space.h"
#include "game/trials/UnionFind.h"

namespace trials {

namespace {

// The last row of the run of `a` that holds row r (row 255 is never in one).
int runBottom(const Column& a, int r) {
  int k = r >> 6;
  std::uint64_t gaps = ~a.w[k] & (~std::uint64_t(0) << (r & 63));
  while (gaps == 0 && k < 3) gaps = ~a.w[++k];
  return 64 * k + std::countr_zero(gaps) - 1;
}

// The ring, clockwise from the cell above; sides at even places.
constexpr int RingStep[8] = {-1, GridSize - 1, GridSize, GridSize + 1, 1, -GridSize + 1, -GridSize, -GridSize - 1};
constexpr int SidePlace[4] = {0, 4, 6, 2};  // up, down, left, right

// The groups and gaps of a ring, for each pattern of walls in it (bit k: the cell at
// place k is a wall). Gap i follows group i clockwise.
struct RingShape {
  std::int8_t groups = 0;         // -1: walls all round
  std::int8_t wallPlace[4] = {};  // a wall of each group
  std::int8_t gapOf[8] = {};      // the gap at each place, -1 in a group
};
struct RingShapes {
  RingShape of[256];
  constexpr RingShapes() {
    for (int m = 0; m < 256; ++m) {
      RingShape& shape = of[m];
      bool wall[8], joined[8];
      for (int k = 0; k < 8; ++k) wall[k] = (m >> k & 1) != 0;
      for (int k = 0; k < 8; ++k) joined[k] = wall[k] || (k % 2 == 1 && wall[k - 1] && wall[(k + 1) % 8]);
      int start = -1;  // the first cell of a group
      for (int k = 0; k < 8; ++k)
        if (joined[k] && !joined[(k + 7) % 8]) start = k;
      if (start < 0) {  // no group (one gap), or walls all round
        shape.groups = joined[0] ? -1 : 0;
        for (int k = 0; k < 8; ++k) shape.gapOf[k] = std::int8_t(joined[0] ? -1 : 0);
        continue;
      }
      int groups = 0;
      for (int i = 0; i < 8; ++i) {
        const int k = (start + i) % 8;
        shape.gapOf[k] = -1;
        if (!joined[k]) shape.gapOf[k] = std::int8_t(groups - 1);
        else if (!joined[(k + 7) % 8]) shape.wallPlace[groups++] = std::int8_t(wall[k] ? k : (k + 1) % 8);
      }
      shape.groups = std::int8_t(groups);
    }
  }
};
constexpr RingShapes Rings;

// The parts of the gaps of a ring, for each number of groups and each set of pairs of
// groups that belong to one wall (pairBit): gaps that no loop parts share a part,
// named by the lowest of them. Asked only of rings with two groups or more.
struct GapParts {
  std::uint8_t parts = 0;
  std::uint8_t partOfGap[4] = {};
};
struct GapPartsTable {
  GapParts of[5][64];
  constexpr GapPartsTable() {
    for (int groups = 0; groups <= 4; ++groups)
      for (int same = 0; same < 64; ++same) {
        GapParts& gaps = of[groups][same];
        for (int g = 0; g < groups; ++g) {
          gaps.partOfGap[g] = std::uint8_t(g);
          for (int h = 0; h < g && gaps.partOfGap[g] == g; ++h) {
            bool parted = false;
            for (int a = 0; a < groups && !parted; ++a)
              for (int b = a + 1; b < groups && !parted; ++b)
                parted = (same & pairBit(a, b)) != 0 && ((a <= g && g < b) != (a <= h && h < b));
            if (!parted) gaps.partOfGap[g] = gaps.partOfGap[h];
          }
          gaps.parts = std::uint8_t(gaps.parts + (gaps.partOfGap[g] == g));
        }
      }
  }
};
constexpr GapPartsTable GapsOfRing;

// Bits r - 1, r and r + 1 of a column as bits 0 to 2 (r from 1 to 254).
inline unsigned threeRows(const Column& a, int r) {
  const int k = (r - 1) >> 6, shift = (r - 1) & 63;
  std::uint64_t x = a.w[k] >> shift;
  if (shift > 61) x |= a.w[k + 1] << (64 - shift);
  return unsigned(x & 7);
}

// The walls around open land u, bit k for the cell at place k of the ring.
unsigned wallsAround(const Plane& passable, Cell u) {
  const int c = u >> 8, r = u & 255;
  const unsigned left = threeRows(passable[c - 1], r), here = threeRows(passable[c], r), right = threeRows(passable[c + 1], r);
  const unsigned open = (here & 1) | right << 1 | (here & 4) << 2 | (left & 4) << 3 | (left & 2) << 5 | (left & 1) << 7;
  return ~open & 0xFF;
}

}  // namespace

void labelWalls(Space& s) {
  Walls& w = s.walls;
  const Plane& passable = s.filter.passable;
  const int cols = s.field.cols, rows = s.field.rows;
  const auto wallOf = [&w](std::uint16_t run) { return rootOf(run, [&w](std::uint16_t x) -> std::uint16_t& { return w.runParent[x]; }); };
  const auto join = [&](Cell x, Cell y) {  // the newer wall into the older: the paths stay short
    const std::uint16_t a = wallOf(w.runOf[x]), b = wallOf(w.runOf[y]);
    if (a != b) w.runParent[std::max(a, b)] = std::min(a, b);
  };
  std::uint16_t next = 0;
  Column before = NoRows, startsBefore = NoRows;  // of the column before
  for (int c = 1; c <= cols; ++c) {
    const Column wall = without(rowSpan(1, rows), passable[c]);
    // The runs of the column: each begins at a wall whose row above is no wall.
    const Column starts = without(wall, shiftedDown(wall));
    forRows(starts, [&](int top) {
      const std::uint16_t id = ++next;
      w.runParent[id] = id;
      std::fill_n(&w.runOf[c * GridSize + top], runBottom(wall, top) - top + 1, id);
    });
    // A run of the column before touches a run of this one, corners included, when it
    // begins beside it or just below it, or holds the row just above it.
    const Cell here = Cell(c * GridSize), left = Cell(here - GridSize);
    forRows(startsBefore & (wall | shiftedDown(wall)), [&](int r) { join(Cell(left + r), Cell(here + (has(wall, r) ? r : r - 1))); });
    forRows(starts & shiftedDown(before), [&](int r) { join(Cell(here + r), Cell(left + r - 1)); });
    before = wall;
    startsBefore = starts;
  }
  // Each run straight to its wall, through its older parent, which already is.
  for (std::uint16_t run = 1; run <= next; ++run) w.runParent[run] = w.runParent[w.runParent[run]];
}

bool cutsByWalls(Space& s, Cell u) {
  Walls& w = s.walls;
  const RingShape& shape = Rings.of[wallsAround(s.filter.passable, u)];
  if (shape.groups < 2) return false;  // one part at most
  std::uint16_t label[4];
  unsigned same = 0;
  for (int g = 0; g < shape.groups; ++g) {
    label[g] = w.runParent[w.runOf[u + RingStep[shape.wallPlace[g]]]];
    for (int h = 0; h < g; ++h)
      if (label[h] == label[g]) same |= pairBit(h, g);
  }
  const GapParts& gaps = GapsOfRing.of[shape.groups][same];
  if (gaps.parts <= 1) return false;
  const auto partAt = [&](int k) { return shape.gapOf[k] < 0 ? -1 : int(gaps.partOfGap[shape.gapOf[k]]); };
  int edgePart = -1;
  if (s.field.onBorder(u))
    for (int k = 0; k < 8; ++k) {
      const int x = u + RingStep[k], c = x >> 8, r = x & 255;
      if (c < 1 || c > s.field.cols || r < 1 || r > s.field.rows) edgePart = partAt(k);
    }
  std::uint16_t code = std::uint16_t(edgePart + 1);
  for (int step = 0; step < 4; ++step) code = std::uint16_t(code << 3 | (partAt(SidePlace[step]) + 1));
  w.partsAround[u] = code;
  return true;
}

}  // namespace trials
