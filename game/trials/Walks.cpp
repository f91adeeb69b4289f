#include "game/trials/Walks.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

#include "game/trials/Space.h"
#include "game/trials/UnionFind.h"

namespace trials {

namespace {

// Where the walks have been.
enum : std::uint8_t {
  Unseen = 0,
  Open = 2,          // reached from the edge, not yet walked
  PocketActive = 3,  // on the path of the pocket walk
  PocketDone = 4,
  OpenActive = 5,  // on the path of the open area's walk
  OpenDone = 6,
};

constexpr std::uint32_t NoRecord = Walks::NoRecord;

inline bool isLand(const Space& s, Cell i) { return (s.cells.flags[i] & Land) != 0; }
inline int parentStep(const Walks& w, Cell i) { return w.node[i].dirs & 15; }
// Whether n, a step `step` away from u, is a child of u in the current walk.
inline bool isChild(const Space& s, Cell n, int step, std::uint8_t doneState) {
  return s.walks.state[n] == doneState && isLand(s, n) && parentStep(s.walks, n) == Back[step];
}

// ---- The pockets ----

// One pocket, walked depth first by side and corner steps from `root`.
void discoverPocket(Space& s, Cell x, std::uint8_t parent, Cell root) {
  Walks& w = s.walks;
  w.state[x] = PocketActive;
  Node& n = w.node[x];
  n.dirs = parent;
  n.pre = n.low = ++w.order;
  n.size = 1;
  n.enemies = (s.cells.flags[x] & Enemy) ? 1 : 0;
  n.sumAll = n.sumEnemy = 0;
  n.up = root;
  w.pocketLast[x] = 0;  // its cut score
}

void walkPocket(Space& s, Cell root) {
  Walks& w = s.walks;
  Cell* const cutScore = w.pocketLast;
  discoverPocket(s, root, NoStep, root);
  Cell v = root;
  for (;;) {
    Node& nv = w.node[v];
    const int next = nv.dirs >> 4;
    if (next < 8) {
      nv.dirs = std::uint8_t(nv.dirs + 16);
      const Cell n = Cell(v + Step[next]);
      if (!isLand(s, n)) continue;
      const std::uint8_t st = w.state[n];
      if (st == Unseen) {
        discoverPocket(s, n, Back[next], root);
        v = n;
      } else if ((st == PocketActive || st == PocketDone) && next != (nv.dirs & 15)) {
        nv.low = std::min(nv.low, w.node[n].pre);
      }
      continue;
    }
    w.state[v] = PocketDone;
    const int p = nv.dirs & 15;
    if (p == NoStep) break;
    const Cell u = Cell(v + Step[p]);
    Node& nu = w.node[u];
    nu.low = std::min(nu.low, nv.low);
    nu.size += nv.size;
    nu.enemies += nv.enemies;
    if (nv.low >= nu.pre) {  // taking u cuts this subtree off the rest of the pocket
      nu.sumAll += nv.size;
      nu.sumEnemy += nv.enemies;
      if (nv.enemies > 0) cutScore[u] += nv.size;
    }
    v = u;
  }
  if (w.node[root].enemies > 0) s.base += w.node[root].size;
}

// A land inside a pocket: the pocket loses the land and falls into the pieces that
// the land held together; the pieces holding an enemy still count.
void scorePocketLands(Space& s) {
  Walks& w = s.walks;
  const std::uint8_t* const flags = s.cells.flags;
  const Cell* const cutScore = w.pocketLast;
  const int cols = s.field.cols, rows = s.field.rows;
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      const Cell i = Cell(c * GridSize + r);
      if (r + 7 <= rows - 1 && bytesEqual(load8(&w.state[i]), PocketDone) == 0) {  // eight at once
        r += 7;
        continue;
      }
      if (w.state[i] != PocketDone) continue;
      if (flags[i] & Tried) {
        const Node& root = w.node[w.node[i].up];
        const int whole = root.size, inside = root.enemies;
        int count = s.base;
        if (inside > 0) {
          const int restSize = whole - 1 - w.node[i].sumAll;
          const int restEnemies = inside - w.node[i].sumEnemy;
          count = s.base - whole + cutScore[i] + (restEnemies > 0 ? restSize : 0);
        }
        s.trial[i] = std::uint16_t(count);
      }
      w.pocketLast[i] = None;  // the plane now serves the open area's walk
    }
}

// ---- The open area ----

// The deepest land of the current path above finished open land y: their lowest
// common ancestor with the land being visited.
Cell find(Walks& w, Cell y) {
  return rootOf(y, [&w](Cell x) -> Cell& { return w.node[x].up; });
}

// The side step from u to its finished child whose subtree holds y, or -1.
int childHolding(const Space& s, Cell u, Cell y) {
  const Walks& w = s.walks;
  const int at = w.node[y].pre;
  for (int step = 0; step < 4; ++step) {
    const Cell n = Cell(u + Step[step]);
    if (isChild(s, n, step, OpenDone) && w.node[n].pre <= at && at < int(w.node[n].pre) + int(w.node[n].size)) return step;
  }
  return -1;
}

// The side step from u to its child on the current path.
int activeChild(const Space& s, Cell u) {
  for (int step = 0; step < 4; ++step)
    if (isChild(s, Cell(u + Step[step]), step, OpenActive)) return step;
  assert(false && "the land being visited lies below an active child");
  return 0;
}

// Open lands x and y at a corner between two of the mover's lands, y finished: if
// taking their lowest common ancestor encloses both, the parts it cuts off meet there.
void cornerOfOpen(Space& s, Cell y) {
  const Cell u = find(s.walks, y);
  if (u == Edge || !(s.cells.flags[u] & Tried)) return;
  const int sy = childHolding(s, u, y);
  const int sx = activeChild(s, u);
  assert(sy >= 0 && sy != sx && "a finished land lies below another child of the common ancestor");
  s.walks.node[u].links |= pairBit(sy, sx);
}

// Open land x touches pocket p at a corner.
void touchPocket(Space& s, Cell x, Cell p) {
  Walks& w = s.walks;
  if (w.pocketLast[p] == x) return;  // once per land
  const Node& pocket = w.node[p];
  const Cell size = pocket.size;
  const Cell sizeWithEnemy = pocket.enemies > 0 ? size : 0;
  w.node[x].sumAll += size;
  w.node[x].sumEnemy += sizeWithEnemy;
  const Cell y = w.pocketLast[p];
  w.pocketLast[p] = x;
  if (y == None) return;
  // Successive touches in visiting order: take the pocket back at their lowest
  // common ancestor, so that each subtree counts it once.
  const bool yActive = w.state[y] == OpenActive;
  const Cell l = yActive ? y : find(w, y);
  w.node[l].sumAll -= size;
  w.node[l].sumEnemy -= sizeWithEnemy;
  if (yActive || l == Edge || !(s.cells.flags[l] & Tried)) return;
  assert(w.recCount < Walks::RecordCap);
  const std::uint32_t rec = w.recCount++;
  w.recPocket[rec] = p;
  const int sy = childHolding(s, l, y);
  assert(sy >= 0 && "a finished land lies below a finished child of the common ancestor");
  w.recSteps[rec] = std::uint8_t(sy | (activeChild(s, l) << 2));
  w.recNext[rec] = w.recHead[l];
  w.recHead[l] = rec;
}

void findLandSides(Space& s) {
  Walks& w = s.walks;
  const std::uint8_t* const flags = s.cells.flags;
  const int cols = s.field.cols, rows = s.field.rows;
  for (int c = 1; c <= cols; ++c) {
    int r = 1;
    for (; r <= rows && r + 8 < GridSize; r += 8) {  // eight at once, within the column's bytes
      const auto at = [&](int dc, int dr) { return load8(&flags[(c + dc) * GridSize + r + dr]) & Ones; };
      const std::uint64_t up = at(0, -1), down = at(0, 1), left = at(-1, 0), right = at(1, 0);
      const std::uint64_t sides = up << Up | down << Down | left << Left | right << Right;
      const std::uint64_t corners = (at(-1, -1) & ~(left | up)) << 4 | (at(-1, 1) & ~(left | down)) << 5 |
                                    (at(1, -1) & ~(right | up)) << 6 | (at(1, 1) & ~(right | down)) << 7;
      store8(&w.landSides[c * GridSize + r], sides | corners);
    }
    for (; r <= rows; ++r) {
      const Cell x = Cell(c * GridSize + r);
      unsigned sides = 0;
      for (int step = 0; step < 4; ++step) sides |= unsigned(flags[x + Step[step]] & Land) << step;
      for (int step = 4; step < 8; ++step)
        if (!(sides & ((1u << Beside[step - 4][0]) | (1u << Beside[step - 4][1]))))
          sides |= unsigned(flags[x + Step[step]] & Land) << step;
      w.landSides[x] = std::uint8_t(sides);
    }
  }
}

// Discovers open land x, reached by the side step `parent` back (NoStep at a root);
// returns the side steps still to try from it.
unsigned discoverOpen(Space& s, Cell x, std::uint8_t parent) {
  Walks& w = s.walks;
  w.state[x] = OpenActive;
  Node& n = w.node[x];
  const unsigned sides = w.landSides[x] & 15;
  n.dirs = parent;
  n.pre = n.low = ++w.order;
  if (s.field.onBorder(x)) n.low = 0;  // joined to the edge
  n.size = 1;
  n.enemies = (s.cells.flags[x] & Enemy) ? 1 : 0;
  n.sumAll = n.sumEnemy = 0;
  n.up = x;
  n.links = 0;
  w.cutSides[x] = 0;
  if (s.cells.flags[x] & Tried) w.recHead[x] = NoRecord;
  // The corners that matter pass between two of the mover's lands: across any other
  // corner, x and its corner neighbour are joined by a side step anyway.
  for (unsigned corners = w.landSides[x] >> 4; corners != 0; corners &= corners - 1) {
    const Cell y = Cell(x + Step[4 + std::countr_zero(corners)]);
    const std::uint8_t st = w.state[y];
    if (st == PocketDone)
      touchPocket(s, x, w.node[y].up);
    else if (st == OpenDone)
      cornerOfOpen(s, y);
    else if (st == Unseen)  // the walk finds the open area: a pocket, or an open land walked later
      w.doubt[w.doubts++] = y;
  }
  return parent == NoStep ? sides : sides & ~(1u << parent);
}

// An open land tried: the parts it cuts off become enclosed, join at corners each
// other and the pockets they touch, and each joined group counts if it holds an
// enemy; the pockets that joined no longer count on their own.
void scoreOpenLand(Space& s, Cell u) {
  Walks& w = s.walks;
  const Node& nu = w.node[u];
  const int cut = w.cutSides[u];
  if (cut == 0) {
    s.trial[u] = std::uint16_t(s.base);
    return;
  }
  if ((cut & (cut - 1)) == 0) {  // one part: it joins what it touches
    const Node& part = w.node[u + Step[std::countr_zero(unsigned(cut))]];
    const int lands = part.size + part.sumAll;
    s.trial[u] = std::uint16_t(s.base + (part.enemies + part.sumEnemy > 0 ? lands : 0) - part.sumEnemy);
    return;
  }
  SmallUnionFind<4> group;

  // Parts meeting at a corner: around u itself, and where the walk saw them.
  for (const auto& [s1, s2] : {std::pair{Left, Up}, {Up, Right}, {Right, Down}, {Down, Left}}) {
    const Cell x = Cell(u + Step[s1]), y = Cell(u + Step[s2]);
    if (!isLand(s, x) || !isLand(s, y) || isLand(s, Cell(x + Step[s2]))) continue;
    const int a = childHolding(s, u, x), b = childHolding(s, u, y);
    if (a >= 0 && b >= 0 && (cut >> a & 1) && (cut >> b & 1)) group.join(a, b);
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      if ((nu.links & pairBit(a, b)) && (cut >> a & 1) && (cut >> b & 1)) group.join(a, b);

  // Pockets touching several parts: join the parts, and count the pocket once.
  int extraAll[4] = {0, 0, 0, 0}, extraEnemy[4] = {0, 0, 0, 0};
  for (std::uint32_t r = w.recHead[u]; r != NoRecord; r = w.recNext[r])
    w.pocketMask[w.recPocket[r]] |= std::uint8_t((1 << (w.recSteps[r] & 3)) | (1 << (w.recSteps[r] >> 2)));
  for (std::uint32_t r = w.recHead[u]; r != NoRecord; r = w.recNext[r]) {
    const Cell p = w.recPocket[r];
    if (w.pocketMask[p] == 0) continue;  // already taken
    const int m = w.pocketMask[p] & cut;
    w.pocketMask[p] = 0;
    const int parts = popcount64(unsigned(m));
    if (parts < 2) continue;
    const int first = std::countr_zero(unsigned(m));
    for (int step = first + 1; step < 4; ++step)
      if (m >> step & 1) group.join(first, step);
    extraAll[first] += (parts - 1) * w.node[p].size;
    if (w.node[p].enemies > 0) extraEnemy[first] += (parts - 1) * w.node[p].size;
  }

  int lands[4] = {0, 0, 0, 0}, inside[4] = {0, 0, 0, 0}, joined[4] = {0, 0, 0, 0};
  for (int step = 0; step < 4; ++step) {
    if (!(cut >> step & 1)) continue;
    const Node& child = w.node[u + Step[step]];
    const int g = group.root(step);
    lands[g] += child.size + child.sumAll - extraAll[step];
    inside[g] += child.enemies;
    joined[g] += child.sumEnemy - extraEnemy[step];
  }
  int count = s.base;
  for (int g = 0; g < 4; ++g) {
    if (!(cut >> g & 1) || !group.isRoot(g)) continue;
    if (inside[g] + joined[g] > 0) count += lands[g];
    count -= joined[g];
  }
  s.trial[u] = std::uint16_t(count);
}

void walkOpen(Space& s, Cell root) {
  PathStep* const bottom = s.walks.path;
  PathStep* at = bottom;  // the land being visited, on top of the path
  *at = {root, std::uint8_t(discoverOpen(s, root, NoStep))};
  for (;;) {
    const Cell v = at->v;
    if (at->sides != 0) {
      const int next = std::countr_zero(unsigned(at->sides));
      at->sides = std::uint8_t(at->sides & (at->sides - 1));
      const Cell n = Cell(v + Step[next]);
      if (s.walks.state[n] <= Open) {  // not walked yet (Unseen when the walk finds the open area)
        const std::uint8_t sides = std::uint8_t(discoverOpen(s, n, Back[next]));
        *++at = {n, sides};
      } else {
        s.walks.node[v].low = std::min(s.walks.node[v].low, s.walks.node[n].pre);
      }
      continue;
    }
    Node& nv = s.walks.node[v];
    s.walks.state[v] = OpenDone;
    if (s.cells.flags[v] & Tried) scoreOpenLand(s, v);
    if (at == bottom) {
      nv.up = Edge;
      return;
    }
    const Cell u = (--at)->v;
    Node& nu = s.walks.node[u];
    const int p = nv.dirs & 15;
    s.walks.cutSides[u] = std::uint8_t(s.walks.cutSides[u] | unsigned(nv.low >= nu.pre) << Back[p]);
    nu.low = std::min(nu.low, nv.low);
    nu.size += nv.size;
    nu.enemies += nv.enemies;
    nu.sumAll += nv.sumAll;
    nu.sumEnemy += nv.sumEnemy;
    nv.up = u;
  }
}

// For the walks: the open area, from the flood by columns (filter.open); every state
// is Unseen before.
void markOpen(Space& s) {
  const Plane& open = s.filter.open;
  for (int c = 1; c <= s.field.cols; ++c)  // eight rows at a time
    for (int k = 0; 8 * k <= s.field.rows; ++k) {
      const std::uint64_t bits = (open[c].w[k >> 3] >> (8 * (k & 7))) & 0xFF;
      if (bits != 0) store8(&s.walks.state[c * GridSize + 8 * k], Spread.of[bits] & (Ones * Open));
    }
}

// Every land's state is Unseen before, or Open for the open area.
void walkPockets(Space& s) {
  const Walks& w = s.walks;
  const std::uint8_t* const flags = s.cells.flags;
  const int cols = s.field.cols, rows = s.field.rows;
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      const Cell i = Cell(c * GridSize + r);
      if (r + 7 <= rows - 1 && (load8(&flags[i]) & bytesEqual(load8(&w.state[i]), Unseen) & Ones) == 0) {
        r += 7;  // eight at once: no land unseen among them
        continue;
      }
      if (isLand(s, i) && w.state[i] == Unseen) walkPocket(s, i);
    }
}

void walkOpenArea(Space& s) {
  Walks& w = s.walks;
  findLandSides(s);
  w.node[Edge].up = Edge;
  w.node[Edge].pre = 0;
  w.doubts = 0;
  s.field.forBorder([&s](Cell b) {
    if (isLand(s, b) && s.walks.state[b] <= Open) walkOpen(s, b);
  });
}

void restart(Space& s) {
  s.base = 0;
  s.walks.order = 0;
  s.walks.recCount = 0;
}

}  // namespace

void forgetWalks(Space& s) { std::memset(s.walks.state, Unseen, std::size_t(s.field.cols + 2) * GridSize); }

void walkPocketsThenOpen(Space& s) {
  restart(s);
  markOpen(s);
  walkPockets(s);
  scorePocketLands(s);
  walkOpenArea(s);
}

bool walkOpenThenPockets(Space& s) {
  restart(s);
  walkOpenArea(s);
  const Walks& w = s.walks;
  for (int k = 0; k < w.doubts; ++k)
    if (w.state[w.doubt[k]] == Unseen) return false;
  walkPockets(s);
  scorePocketLands(s);
  if (s.base != 0)
    for (int c = 1; c <= s.field.cols; ++c)
      forRows(s.cells.tried[c], [&](int r) {
        const Cell i = Cell(c * GridSize + r);
        if (w.state[i] == OpenDone) s.trial[i] = std::uint16_t(s.trial[i] + s.base);
      });
  return true;
}

}  // namespace trials
