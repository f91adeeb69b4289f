#include "game/trials/Floods.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "game/trials/Space.h"
#include "game/trials/UnionFind.h"
#include "game/trials/Walls.h"

namespace trials {

namespace {

constexpr int MaxFloods = LandFloods::MaxFloods;

// Where a cell lies: in the open area (at the edge of the field), in a pocket (or
// neither).
enum : std::uint8_t { InOpen = 1, InPocket = 2, AtEdge = 4 };

// The number of the pocket of cell y, numbering its pocket first if it has none.
int pocketNumber(Space& s, Cell y) {
  LandFloods& f = s.floods;
  std::uint16_t* const pocketOf = f.pocketOf;
  if (pocketOf[y] != 0) return pocketOf[y];
  const int id = ++f.pockets;
  const std::uint8_t* const kind = f.kind;
  const std::uint8_t* const flags = s.cells.flags;
  Cell* const queue = f.pocketQueue;
  int size = 0, enemies = 0, n = 0;
  f.touchSerial[id] = 0;  // touched by no land yet
  pocketOf[y] = std::uint16_t(id);
  queue[n++] = y;
  while (n > 0) {
    const Cell x = queue[--n];
    ++size;
    enemies += (flags[x] & Enemy) != 0;
    for (int step = 0; step < 8; ++step) {
      const Cell z = Cell(x + Step[step]);
      if ((kind[z] & InPocket) && pocketOf[z] == 0) {
        pocketOf[z] = std::uint16_t(id);
        queue[n++] = z;
      }
    }
  }
  f.pocketSize[id] = Cell(size);
  f.pocketEnemies[id] = Cell(enemies);
  return id;
}

// The stamp of the land about to be tried: its floods' cells get stamp + flood.
std::uint32_t nextStamp(LandFloods& f) {
  if (++f.serial >= 0xFFFFFFFFu / MaxFloods) {  // the stamps start again
    std::memset(f.seenBy, 0, sizeof f.seenBy);
    f.serial = 1;
  }
  return f.serial * MaxFloods;
}

// Tries land v of the open area on its own (walls.partsAround holds its parts) and
// writes its count. False when the budget runs out first.
bool tryOpenLand(Space& s, Cell v) {
  LandFloods& f = s.floods;
  const std::uint8_t* const flags = s.cells.flags;
  const std::uint32_t stamp = nextStamp(f);
  const auto taken = [&](Cell x) { return (f.seenBy[x] & ~std::uint32_t(MaxFloods - 1)) == stamp; };
  f.seenBy[v] = stamp + MaxFloods - 1;  // no flood enters the land itself

  // Per part: its cells (those before `next` gone on from), its enemies, whether it
  // is open.
  constexpr int MaxParts = 4;
  int parts = 0, next[MaxParts] = {}, cells[MaxParts] = {}, enemies[MaxParts] = {};
  bool open[MaxParts] = {};
  const auto take = [&](int p, Cell x) {
    f.seenBy[x] = stamp + std::uint32_t(p);
    f.floodCells[p][cells[p]++] = x;
    enemies[p] += (flags[x] & Enemy) != 0;
    open[p] = open[p] || (f.kind[x] & AtEdge) != 0;
  };
  std::uint16_t code = s.walls.partsAround[v];
  int sidePart[4];
  for (int step = 3; step >= 0; --step, code >>= 3) sidePart[step] = (code & 7) - 1;
  if (const int edgePart = (code & 7) - 1; edgePart >= 0) {  // the part beyond the edge
    open[edgePart] = true;
    parts = edgePart + 1;
  }
  for (int step = 0; step < 4; ++step) {
    const int p = sidePart[step];
    if (p < 0) continue;
    parts = std::max(parts, p + 1);
    const Cell n = Cell(v + Step[step]);
    if ((f.kind[n] & InOpen) && !taken(n)) take(p, n);
  }

  // Every part is known when every part is open or dry, but for at most one that is
  // then the open one.
  int running = -1;
  bool changed = true;  // whether a part ran dry or reached the edge
  for (;;) {
    if (changed) {
      int opens = 0, runs = 0;
      for (int p = 0; p < parts; ++p) {
        if (open[p]) {
          ++opens;
        } else if (next[p] < cells[p]) {
          ++runs;
          running = p;
        }
      }
      if (runs == 0 || (opens == 0 && runs == 1)) break;
      running = -1;
    }
    changed = false;
    for (int p = 0; p < parts; ++p) {
      if (open[p] || next[p] == cells[p]) continue;
      const Cell x = f.floodCells[p][next[p]++];
      for (int step = 0; step < 4; ++step) {
        const Cell y = Cell(x + Step[step]);
        if (!(f.kind[y] & InOpen) || taken(y)) continue;
        if (--f.budget < 0) return false;
        take(p, y);
      }
      changed = changed || next[p] == cells[p] || open[p];
    }
  }
  if (running >= 0) open[running] = true;  // the one part left is the open one

  // The enclosed parts join at corners, and through the pockets they touch there:
  // a few per land.
  SmallUnionFind<MaxParts> group(parts);
  int touches = 0;
  for (int p = 0; p < parts; ++p) {
    if (open[p]) continue;
    for (int i = 0; i < cells[p]; ++i)
      for (int step = 4; step < 8; ++step) {
        const Cell y = Cell(f.floodCells[p][i] + Step[step]);
        if (f.kind[y] & InPocket) {
          const int id = pocketNumber(s, y);
          if (f.touchSerial[id] != f.serial) {
            f.touchSerial[id] = f.serial;
            f.touchIndex[id] = touches;
            f.touched[touches++] = LandFloods::Touch{id, p};
          } else {
            group.join(p, f.touched[f.touchIndex[id]].part);
          }
        } else if (taken(y)) {
          const int g = int(f.seenBy[y] & (MaxFloods - 1));
          if (g < parts && g != p && !open[g]) group.join(p, g);
        }
      }
  }
  int count = s.base, lands[MaxParts] = {}, inside[MaxParts] = {};
  for (int p = 0; p < parts; ++p)
    if (!open[p]) {
      lands[group.root(p)] += cells[p];
      inside[group.root(p)] += enemies[p];
    }
  for (int k = 0; k < touches; ++k) {
    const int id = f.touched[k].pocket, g = group.root(f.touched[k].part);
    if (f.pocketEnemies[id] > 0) count -= f.pocketSize[id];  // counted with nothing taken, and now with its group
    lands[g] += f.pocketSize[id];
    inside[g] += f.pocketEnemies[id];
  }
  for (int p = 0; p < parts; ++p)
    if (!open[p] && group.isRoot(p) && inside[p] > 0) count += lands[p];
  s.trial[v] = std::uint16_t(count);
  return true;
}

// Tries land v of a pocket holding an enemy on its own and writes its count. False
// when the budget runs out first.
bool tryPocketLand(Space& s, Cell v) {
  LandFloods& f = s.floods;
  const std::uint8_t* const flags = s.cells.flags;
  const std::uint32_t stamp = nextStamp(f);
  const auto takenBy = [&](Cell x) {
    return (f.seenBy[x] & ~std::uint32_t(MaxFloods - 1)) == stamp ? int(f.seenBy[x] & (MaxFloods - 1)) : -1;
  };

  // Per flood: its cells (those before `next` gone on from), and enemies; the union
  // of floods that met.
  int floods = 0, next[MaxFloods], cells[MaxFloods], enemies[MaxFloods];
  SmallUnionFind<MaxFloods> piece;
  const auto take = [&](int k, Cell x) {
    f.seenBy[x] = stamp + std::uint32_t(k);
    f.floodCells[k][cells[k]++] = x;
    enemies[k] += (flags[x] & Enemy) != 0;
  };
  for (int step = 0; step < 8; ++step) {
    const Cell n = Cell(v + Step[step]);
    if (!(f.kind[n] & InPocket) || takenBy(n) >= 0) continue;
    next[floods] = cells[floods] = enemies[floods] = 0;
    take(floods++, n);
  }

  // Every piece is known when every piece is dry but for at most one.
  const auto known = [&](int& running) {
    bool pieceRunning[MaxFloods] = {};
    for (int k = 0; k < floods; ++k) pieceRunning[piece.root(k)] = pieceRunning[piece.root(k)] || next[k] < cells[k];
    int runs = 0;
    running = -1;
    for (int k = 0; k < floods; ++k)
      if (piece.isRoot(k) && pieceRunning[k]) {
        ++runs;
        running = k;
      }
    return runs <= 1;
  };
  int running = -1;
  bool changed = true;  // whether a piece ran dry or met another
  for (;;) {
    if (changed && known(running)) break;
    changed = false;
    for (int k = 0; k < floods; ++k) {
      if (next[k] == cells[k]) continue;
      const Cell x = f.floodCells[k][next[k]++];
      for (int step = 0; step < 8; ++step) {
        const Cell y = Cell(x + Step[step]);
        if (y == v || !(f.kind[y] & InPocket)) continue;
        if (const int g = takenBy(y); g >= 0) {
          if (piece.join(k, g)) changed = true;
          continue;
        }
        if (--f.budget < 0) return false;
        take(k, y);
      }
      changed = changed || next[k] == cells[k];
    }
  }

  // The pieces, by their root flood; the one still running holds the rest.
  int pieceCells[MaxFloods] = {}, pieceEnemies[MaxFloods] = {};
  for (int k = 0; k < floods; ++k) {
    pieceCells[piece.root(k)] += cells[k];
    pieceEnemies[piece.root(k)] += enemies[k];
  }
  const int id = pocketNumber(s, v);
  int count = s.base - f.pocketSize[id], restCells = f.pocketSize[id] - 1, restEnemies = f.pocketEnemies[id];
  for (int k = 0; k < floods; ++k) {
    if (!piece.isRoot(k) || k == running) continue;
    restCells -= pieceCells[k];
    restEnemies -= pieceEnemies[k];
    if (pieceEnemies[k] > 0) count += pieceCells[k];
  }
  if (restEnemies > 0) count += restCells;  // the piece still running, or the whole rest
  if (running < 0 && restCells > 0) return false;  // cannot be: every piece was counted
  s.trial[v] = std::uint16_t(count);
  return true;
}

}  // namespace

bool tryCandidates(Space& s, int left, bool always) {
  LandFloods& f = s.floods;
  const Filter& filter = s.filter;
  const int cols = s.field.cols, rows = s.field.rows;
  const int chunks = (rows + 2 + 7) / 8;
  for (int c = 0; c <= cols + 1; ++c)  // where each cell of the field and its ring lies, eight rows at a time
    for (int k = 0; k < chunks; ++k) {
      const int word = k >> 3, shift = 8 * (k & 7);
      const auto bytesOf = [&](const Plane& plane) { return Spread.of[(plane[c].w[word] >> shift) & 0xFF]; };
      store8(&f.kind[c * GridSize + 8 * k], (bytesOf(filter.open) & Ones * InOpen) | (bytesOf(filter.pocket) & Ones * InPocket));
    }
  for (int c = 1; c <= cols; ++c) {  // the edge of the field
    f.kind[c * GridSize + 1] |= AtEdge;
    f.kind[c * GridSize + rows] |= AtEdge;
  }
  for (int r = 1; r <= rows; ++r) {
    f.kind[GridSize + r] |= AtEdge;
    f.kind[cols * GridSize + r] |= AtEdge;
  }
  f.pockets = 0;
  for (int c = 1; c <= cols; ++c) forRows(filter.pocket[c], [&](int r) { f.pocketOf[c * GridSize + r] = 0; });
  const long start = f.budget = always ? LONG_MAX / 2 : filter.lands / 2;
  int stride = std::max(1, cols * 5 / 8);
  while (std::gcd(stride, cols) != 1) ++stride;
  bool wallsKnown = false;
  int done = 0;
  for (int k = 0; k < cols; ++k) {
    const int c = 1 + int(long(k) * stride % cols);
    bool ok = true;
    forRows(filter.candidates[c], [&](int r) {
      if (!ok) return;
      const Cell u = Cell(c * GridSize + r);
      const bool inPocket = !has(filter.open[c], r);
      ++done;
      if (!inPocket) {
        if (!wallsKnown) labelWalls(s), wallsKnown = true;
        if (!cutsByWalls(s, u)) {
          s.trial[u] = std::uint16_t(s.base);
          return;
        }
      }
      ok = inPocket ? tryPocketLand(s, u) : tryOpenLand(s, u);
      // Half again the budget, at the rate so far: the walks cost less.
      if (!always && done % 16 == 0 && 2 * (start - f.budget) * left > 3 * start * done) ok = false;
    });
    if (!ok) return false;
  }
  return true;
}

}  // namespace trials
