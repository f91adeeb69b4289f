#include "game/SearchTrials.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <iterator>

#include "game/GameRecord.h"

namespace {

using Cell = std::uint16_t;  // column * 256 + row
constexpr int Planes = GridSize * GridSize;

// The edge of the field, as the root of the open area's walk. It takes the index of
// ring cell (0, 0), which is never a land, and stands for "none" where a cell is
// expected.
constexpr Cell Edge = 0;
constexpr Cell None = 0;

// Steps to the neighbours: the four sides, then the four corners. Back[s] is the
// step that returns; a corner step s passes the two sides Beside[s - 4]. Up and down
// come first: the walks then run along the columns, which lie together in memory.
enum : int { Up, Down, Left, Right };
constexpr int Step[8] = {-1, 1, -GridSize, GridSize, -GridSize - 1, -GridSize + 1, GridSize - 1, GridSize + 1};
constexpr std::uint8_t Back[8] = {1, 0, 3, 2, 7, 6, 5, 4};
constexpr int Beside[4][2] = {{Left, Up}, {Left, Down}, {Right, Up}, {Right, Down}};
constexpr std::uint8_t NoStep = 15;

// What a cell is for the current mover (low three bits of flags).
enum : std::uint8_t {
  Land = 1,   // a field cell that is not the mover's: the floods pass through it
  Enemy = 2,  // ... holding the opponent's land
  Tried = 4,  // a free land that the search tries
};
// Where the walks have been (the bits of flags above those three).
enum : std::uint8_t {
  Unseen = 0,
  Queued = 1,        // waiting in the open area's flood
  Open = 2,          // reached from the edge, not yet walked
  PocketActive = 3,  // on the path of the pocket walk
  PocketDone = 4,
  OpenActive = 5,  // on the path of the open area's walk
  OpenDone = 6,
};

// What a walk keeps of a land, one record per cell of the grid. A walk reads only
// records it has written in the same pass.
struct Node {
  Cell pre;      // visiting order (the edge is 0)
  Cell low;      // lowest visiting order one back step from the subtree reaches
  Cell size;     // lands of the subtree
  Cell enemies;  // opponent's lands of the subtree
  // Open land: lands of the pockets that the subtree touches at a corner, each
  // pocket once, over all pockets / over those holding an enemy. Sums of the walk,
  // taken modulo 2^16; the sums of whole subtrees are true counts.
  // Pocket land: lands and enemies of the pieces that taking it cuts off.
  Cell sumAll;
  Cell sumEnemy;
  // Open land: the union-find toward the deepest land of the current path above it
  // (that is, toward the lowest common ancestor with the land being visited).
  // Pocket land: the first land of its pocket, which names the pocket.
  Cell up;
  // Low nibble: step to the parent (NoStep at a root). High nibble: the next step to
  // try (pocket walk), or the side steps still to try, one bit each (open area).
  std::uint8_t dirs;
  std::uint8_t links;  // open land tried: pairs of its children that meet at a corner
};
static_assert(sizeof(Node) == 16);

Node node[Planes];
std::uint8_t flags[Planes];
// Pocket (at its first land): the last open land seen touching it. Before the open
// area is walked, a pocket land keeps here the lands of the pieces holding an enemy
// that taking it cuts off.
Cell pocketLast[Planes];
Cell (&cutScore)[Planes] = pocketLast;
// Pocket (at its first land): the children of one open land that touch it; zero
// between two uses.
std::uint8_t pocketMask[Planes];
// The open area's flood: cells waiting.
Cell queue[Planes];
// Open land tried: the pockets seen touching two of its children, as a list. One
// record per pair of successive touches of a pocket, at most one per corner between
// an open land and a pocket land: fewer than 2 * 253 * 253.
constexpr std::uint32_t NoRecord = 0xFFFFFFFF;
std::uint32_t recHead[Planes];
constexpr int RecordCap = 2 * Planes;
std::uint32_t recNext[RecordCap];
Cell recPocket[RecordCap];
std::uint8_t recSteps[RecordCap];  // the two children: steps from the tried land
std::uint32_t recCount;

std::uint16_t trial[Planes];

const TGameRecord* field;  // the position of the current call
int cols, rows;
int base;    // the count with no land taken
Cell order;  // last visiting order given

constexpr std::uint8_t pairBit(int a, int b) {
  if (a > b) std::swap(a, b);
  constexpr int first[4] = {0, 3, 5, 6};  // pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3)
  return std::uint8_t(1u << (first[a] + (b - a - 1)));
}

std::uint8_t stateOf(Cell i) { return flags[i] >> 3; }
void setState(Cell i, std::uint8_t s) { flags[i] = std::uint8_t((flags[i] & 7) | (s << 3)); }
bool isLand(Cell i) { return (flags[i] & Land) != 0; }
int parentStep(Cell i) { return node[i].dirs & 15; }
bool onBorder(Cell i) {
  const int c = i >> 8, r = i & 255;
  return c == 1 || c == cols || r == 1 || r == rows;
}
// Whether n, a step s away from u, is a child of u in the current walk.
bool isChild(Cell n, int s, std::uint8_t doneState) {
  return stateOf(n) == doneState && isLand(n) && parentStep(n) == Back[s];
}

// Step 0: what each cell is for this mover. A free land is tried when the 3 x 3
// block around it holds two of the mover's lands. Tells what the field holds.
struct Census {
  bool tried = false, enemy = false;
};
// Eight cells of a column at once: a byte per cell, 0 or 1.
inline std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
constexpr std::uint64_t EachByte = 0x0101010101010101ULL;
// 1 in each byte of v that equals b, else 0.
inline std::uint64_t bytesEqual(std::uint64_t v, std::uint8_t b) {
  const std::uint64_t x = v ^ (b * EachByte);  // 0 where equal
  return ~(((x & 0x7F7F7F7F7F7F7F7FULL) + 0x7F7F7F7F7F7F7F7FULL) | x) >> 7 & EachByte;
}

Census classify(std::uint8_t mover) {
  Census census;
  const std::uint8_t opponent = mover == BlueLand ? RedLand : BlueLand;
  const auto& cells = field->Cells;
  std::memset(flags, 0, std::size_t(cols + 2) * GridSize);
  std::memset(trial, 0xFF, std::size_t(cols + 2) * GridSize * sizeof trial[0]);  // NoTrial
  std::uint64_t tried = 0, enemy = 0;
  for (int c = 1; c <= cols; ++c) {
    const Cell col = Cell(c * GridSize);
    int r = 1;
    // Eight rows at a time while the rows above and below lie in the column.
    for (; r + 7 <= rows && r + 8 < GridSize; r += 8) {
      std::uint64_t around = 0;  // the mover's lands in the 3 x 3 block of each cell
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) around += bytesEqual(load8(&cells[c + dc][r + dr]), mover);
      const std::uint64_t code = load8(&cells[c][r]);
      const std::uint64_t land = ~bytesEqual(code, mover) & EachByte;
      const std::uint64_t enemies = bytesEqual(code, opponent);
      const std::uint64_t twoOrMore = ((around + 0x7E7E7E7E7E7E7E7EULL) >> 7) & EachByte;  // sums are at most 9
      const std::uint64_t tries = bytesEqual(code, FreeLand) & twoOrMore;
      const std::uint64_t f = land * Land | enemies * Enemy | tries * Tried;
      std::memcpy(&flags[col + r], &f, sizeof f);
      tried |= tries;
      enemy |= enemies;
    }
    for (; r <= rows; ++r) {
      const std::uint8_t code = cells[c][r];
      int around = 0;
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) around += cells[c + dc][r + dr] == mover;
      const std::uint8_t f = std::uint8_t((code != mover ? Land : 0) | (code == opponent ? Enemy : 0) |
                                          (code == FreeLand && around >= 2 ? Tried : 0));
      flags[col + r] = f;
      tried |= f & Tried;
      enemy |= f & Enemy;
    }
  }
  census.tried = tried != 0;
  census.enemy = enemy != 0;
  return census;
}

template <class Visit>
void forBorder(Visit&& visit) {
  for (int c = 1; c <= cols; ++c) {
    visit(Cell(c * GridSize + 1));
    visit(Cell(c * GridSize + rows));
  }
  for (int r = 2; r <= rows - 1; ++r) {
    visit(Cell(GridSize + r));
    visit(Cell(cols * GridSize + r));
  }
}

// Step 1: the open area, flooded by side steps from the edge, a run of a column at
// a time.
bool waiting(Cell i) {
  const std::uint8_t f = flags[i];
  return (f & Land) && (f >> 3) <= Queued;
}

void floodOpen(Cell s) {
  int size = 0;
  setState(s, Queued);
  queue[size++] = s;
  while (size > 0) {
    const Cell x = queue[--size];
    if (stateOf(x) != Queued) continue;  // its run was flooded from another
    Cell top = x, bottom = x;
    while (waiting(Cell(top - 1))) --top;
    while (waiting(Cell(bottom + 1))) ++bottom;
    for (Cell i = top; i <= bottom; ++i) setState(i, Open);
    for (const int side : {-GridSize, GridSize}) {
      bool run = false;
      for (Cell i = top; i <= bottom; ++i) {
        const Cell n = Cell(i + side);
        const bool wait = waiting(n);
        if (wait && !run && stateOf(n) == Unseen) {
          setState(n, Queued);
          queue[size++] = n;
        }
        run = wait;
      }
    }
  }
}

// Step 2: one pocket, walked depth first by side and corner steps from `root`.
void discoverPocket(Cell x, std::uint8_t parent, Cell root) {
  setState(x, PocketActive);
  Node& n = node[x];
  n.dirs = parent;
  n.pre = n.low = ++order;
  n.size = 1;
  n.enemies = (flags[x] & Enemy) ? 1 : 0;
  n.sumAll = n.sumEnemy = 0;
  n.up = root;
  cutScore[x] = 0;
}

void walkPocket(Cell root) {
  discoverPocket(root, NoStep, root);
  Cell v = root;
  for (;;) {
    Node& nv = node[v];
    const int next = nv.dirs >> 4;
    if (next < 8) {
      nv.dirs = std::uint8_t(nv.dirs + 16);
      const Cell n = Cell(v + Step[next]);
      if (!isLand(n)) continue;
      const std::uint8_t s = stateOf(n);
      if (s == Unseen) {
        discoverPocket(n, Back[next], root);
        v = n;
      } else if ((s == PocketActive || s == PocketDone) && next != (nv.dirs & 15)) {
        nv.low = std::min(nv.low, node[n].pre);
      }
      continue;
    }
    setState(v, PocketDone);
    const int p = nv.dirs & 15;
    if (p == NoStep) break;
    const Cell u = Cell(v + Step[p]);
    Node& nu = node[u];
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
  if (node[root].enemies > 0) base += node[root].size;
}

// A land inside a pocket: the pocket loses the land and falls into the pieces that
// the land held together; the pieces holding an enemy still count.
void scorePocketLands() {
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      const Cell i = Cell(c * GridSize + r);
      if (stateOf(i) != PocketDone) continue;
      if (flags[i] & Tried) {
        const Node& root = node[node[i].up];
        const int whole = root.size, inside = root.enemies;
        int count = base;
        if (inside > 0) {
          const int restSize = whole - 1 - node[i].sumAll;
          const int restEnemies = inside - node[i].sumEnemy;
          count = base - whole + cutScore[i] + (restEnemies > 0 ? restSize : 0);
        }
        trial[i] = std::uint16_t(count);
      }
      pocketLast[i] = None;  // the plane now serves the open area's walk
    }
}

// Step 3: the open area, walked depth first by side steps from the edge.
Cell find(Cell y) {
  while (node[y].up != y) {
    node[y].up = node[node[y].up].up;
    y = node[y].up;
  }
  return y;
}

// The side step from u to its finished child whose subtree holds y, or -1.
int childHolding(Cell u, Cell y) {
  const int at = node[y].pre;
  for (int s = 0; s < 4; ++s) {
    const Cell n = Cell(u + Step[s]);
    if (isChild(n, s, OpenDone) && node[n].pre <= at && at < int(node[n].pre) + int(node[n].size)) return s;
  }
  return -1;
}

// The side step from u to its child on the current path.
int activeChild(Cell u) {
  for (int s = 0; s < 4; ++s)
    if (isChild(Cell(u + Step[s]), s, OpenActive)) return s;
  assert(false && "the land being visited lies below an active child");
  return 0;
}

// Open lands x and y at a corner between two of the mover's lands, y finished: if
// taking their lowest common ancestor encloses both, the parts it cuts off meet there.
void cornerOfOpen(Cell y) {
  const Cell u = find(y);
  if (u == Edge || !(flags[u] & Tried)) return;
  const int sy = childHolding(u, y);
  const int sx = activeChild(u);
  assert(sy >= 0 && sy != sx && "a finished land lies below another child of the common ancestor");
  node[u].links |= pairBit(sy, sx);
}

// Open land x touches pocket p at a corner.
void touchPocket(Cell x, Cell p) {
  if (pocketLast[p] == x) return;  // once per land
  const Node& pocket = node[p];
  const Cell w = pocket.size;
  const Cell we = pocket.enemies > 0 ? w : 0;
  node[x].sumAll += w;
  node[x].sumEnemy += we;
  const Cell y = pocketLast[p];
  pocketLast[p] = x;
  if (y == None) return;
  // Successive touches in visiting order: take the pocket back at their lowest
  // common ancestor, so that each subtree counts it once.
  const bool yActive = stateOf(y) == OpenActive;
  const Cell l = yActive ? y : find(y);
  node[l].sumAll -= w;
  node[l].sumEnemy -= we;
  if (yActive || l == Edge || !(flags[l] & Tried)) return;
  assert(recCount < RecordCap);
  const std::uint32_t rec = recCount++;
  recPocket[rec] = p;
  const int sy = childHolding(l, y);
  assert(sy >= 0 && "a finished land lies below a finished child of the common ancestor");
  recSteps[rec] = std::uint8_t(sy | (activeChild(l) << 2));
  recNext[rec] = recHead[l];
  recHead[l] = rec;
}

void discoverOpen(Cell x, std::uint8_t parent) {
  setState(x, OpenActive);
  Node& n = node[x];
  unsigned sides = 0;
  for (int s = 0; s < 4; ++s) sides |= unsigned(flags[x + Step[s]] & Land) << s;
  n.dirs = std::uint8_t(parent | (parent == NoStep ? sides : sides & ~(1u << parent)) << 4);
  n.pre = n.low = ++order;
  if (onBorder(x)) n.low = 0;  // joined to the edge
  n.size = 1;
  n.enemies = (flags[x] & Enemy) ? 1 : 0;
  n.sumAll = n.sumEnemy = 0;
  n.up = x;
  n.links = 0;
  if (flags[x] & Tried) recHead[x] = NoRecord;
  // The corners that matter pass between two of the mover's lands: across any other
  // corner, x and its corner neighbour are joined by a side step anyway.
  for (int s = 4; s < 8; ++s) {
    if (sides & ((1u << Beside[s - 4][0]) | (1u << Beside[s - 4][1]))) continue;
    const Cell y = Cell(x + Step[s]);
    const std::uint8_t f = flags[y];
    if (!(f & Land)) continue;
    const std::uint8_t st = f >> 3;
    if (st == PocketDone)
      touchPocket(x, node[y].up);
    else if (st == OpenDone)
      cornerOfOpen(y);
  }
}

// An open land tried: the parts it cuts off become enclosed, join at corners each
// other and the pockets they touch, and each joined group counts if it holds an
// enemy; the pockets that joined no longer count on their own.
void scoreOpenLand(Cell u) {
  const Node& nu = node[u];
  int cut = 0;
  for (int s = 0; s < 4; ++s) {
    const Cell n = Cell(u + Step[s]);
    if (isChild(n, s, OpenDone) && node[n].low >= nu.pre) cut |= 1 << s;
  }
  if (cut == 0) {
    trial[u] = std::uint16_t(base);
    return;
  }
  if (std::has_single_bit(unsigned(cut))) {  // one part: it joins what it touches
    const Node& part = node[u + Step[std::countr_zero(unsigned(cut))]];
    const int lands = part.size + part.sumAll;
    trial[u] = std::uint16_t(base + (part.enemies + part.sumEnemy > 0 ? lands : 0) - part.sumEnemy);
    return;
  }
  int group[4] = {0, 1, 2, 3};
  auto top = [&](int a) {
    while (group[a] != a) a = group[a];
    return a;
  };
  auto join = [&](int a, int b) { group[top(a)] = top(b); };

  // Parts meeting at a corner: around u itself, and where the walk saw them.
  for (const auto& [s1, s2] : {std::pair{Left, Up}, {Up, Right}, {Right, Down}, {Down, Left}}) {
    const Cell x = Cell(u + Step[s1]), y = Cell(u + Step[s2]);
    if (!isLand(x) || !isLand(y) || isLand(Cell(x + Step[s2]))) continue;
    const int a = childHolding(u, x), b = childHolding(u, y);
    if (a >= 0 && b >= 0 && (cut >> a & 1) && (cut >> b & 1)) join(a, b);
  }
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b)
      if ((nu.links & pairBit(a, b)) && (cut >> a & 1) && (cut >> b & 1)) join(a, b);

  // Pockets touching several parts: join the parts, and count the pocket once.
  int extraAll[4] = {0, 0, 0, 0}, extraEnemy[4] = {0, 0, 0, 0};
  for (std::uint32_t r = recHead[u]; r != NoRecord; r = recNext[r])
    pocketMask[recPocket[r]] |= std::uint8_t((1 << (recSteps[r] & 3)) | (1 << (recSteps[r] >> 2)));
  for (std::uint32_t r = recHead[u]; r != NoRecord; r = recNext[r]) {
    const Cell p = recPocket[r];
    if (pocketMask[p] == 0) continue;  // already taken
    const int m = pocketMask[p] & cut;
    pocketMask[p] = 0;
    const int parts = std::popcount(unsigned(m));
    if (parts < 2) continue;
    const int first = std::countr_zero(unsigned(m));
    for (int s = first + 1; s < 4; ++s)
      if (m >> s & 1) join(first, s);
    extraAll[first] += (parts - 1) * node[p].size;
    if (node[p].enemies > 0) extraEnemy[first] += (parts - 1) * node[p].size;
  }

  int lands[4] = {0, 0, 0, 0}, inside[4] = {0, 0, 0, 0}, joined[4] = {0, 0, 0, 0};
  for (int s = 0; s < 4; ++s) {
    if (!(cut >> s & 1)) continue;
    const Node& child = node[u + Step[s]];
    const int g = top(s);
    lands[g] += child.size + child.sumAll - extraAll[s];
    inside[g] += child.enemies;
    joined[g] += child.sumEnemy - extraEnemy[s];
  }
  int count = base;
  for (int g = 0; g < 4; ++g) {
    if (!(cut >> g & 1) || top(g) != g) continue;
    if (inside[g] + joined[g] > 0) count += lands[g];
    count -= joined[g];
  }
  trial[u] = std::uint16_t(count);
}

void walkOpen(Cell s) {
  discoverOpen(s, NoStep);
  Cell v = s;
  for (;;) {
    Node& nv = node[v];
    if (const unsigned sides = nv.dirs >> 4; sides != 0) {
      const int next = std::countr_zero(sides);
      nv.dirs = std::uint8_t(nv.dirs & ~(16u << next));
      const Cell n = Cell(v + Step[next]);
      if (stateOf(n) == Open) {
        discoverOpen(n, Back[next]);
        v = n;
      } else {
        nv.low = std::min(nv.low, node[n].pre);
      }
      continue;
    }
    setState(v, OpenDone);
    if (flags[v] & Tried) scoreOpenLand(v);
    const int p = nv.dirs & 15;
    if (p == NoStep) {
      nv.up = Edge;
      return;
    }
    const Cell u = Cell(v + Step[p]);
    Node& nu = node[u];
    nu.low = std::min(nu.low, nv.low);
    nu.size += nv.size;
    nu.enemies += nv.enemies;
    nu.sumAll += nv.sumAll;
    nu.sumEnemy += nv.sumEnemy;
    nv.up = u;
    v = u;
  }
}

}  // namespace

const std::uint16_t* trialCounts(std::uint8_t mover) { return trialCounts(GameRecord, mover); }

const std::uint16_t* trialCounts(const TGameRecord& position, std::uint8_t mover) {
  field = &position;
  cols = position.ColCount;
  rows = position.RowCount;
  if (cols > MaxFieldSize || rows > MaxFieldSize) {  // no ring inside the grid: nothing to try
    std::fill(std::begin(trial), std::end(trial), NoTrial);
    return trial;
  }
  base = 0;
  order = 0;
  recCount = 0;
  const Census census = classify(mover);
  if (!census.tried) return trial;  // nothing to try
  if (!census.enemy) {               // no pocket can hold an enemy: every count is 0
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r)
        if (flags[c * GridSize + r] & Tried) trial[c * GridSize + r] = 0;
    return trial;
  }

  forBorder([](Cell b) {
    if (isLand(b) && stateOf(b) == Unseen) floodOpen(b);
  });
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      const Cell i = Cell(c * GridSize + r);
      if (isLand(i) && stateOf(i) == Unseen) walkPocket(i);
    }
  scorePocketLands();

  node[Edge].up = Edge;
  node[Edge].pre = 0;
  forBorder([](Cell b) {
    if (isLand(b) && stateOf(b) == Open) walkOpen(b);
  });
  return trial;
}
