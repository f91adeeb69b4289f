#include "game/SearchTrials.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <iterator>
#include <numeric>

#include "game/ColumnFlood.h"
#include "game/Columns.h"
#include "game/GameRecord.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using namespace columns;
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
// Where the walks have been (a plane of its own, apart from the flags).
enum : std::uint8_t {
  Unseen = 0,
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
  // try (pocket walk; the open area's walk keeps its steps to try on its path).
  std::uint8_t dirs;
  std::uint8_t links;  // open land tried: pairs of its children that meet at a corner
};
static_assert(sizeof(Node) == 16);

Node node[Planes];
std::uint8_t flags[Planes];
std::uint8_t state[Planes];  // where the walks have been
// Pocket (at its first land): the last open land seen touching it. Before the open
// area is walked, a pocket land keeps here the lands of the pieces holding an enemy
// that taking it cuts off.
Cell pocketLast[Planes];
Cell (&cutScore)[Planes] = pocketLast;
// Pocket (at its first land): the children of one open land that touch it; zero
// between two uses.
std::uint8_t pocketMask[Planes];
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
bool triedKnown = false;   // whether triedPlane holds the lands tried by the last call
int cols, rows;
int base;    // the count with no land taken
Cell order;  // last visiting order given

constexpr std::uint8_t pairBit(int a, int b) {
  if (a > b) std::swap(a, b);
  constexpr int first[4] = {0, 3, 5, 6};  // pairs (0,1) (0,2) (0,3) (1,2) (1,3) (2,3)
  return std::uint8_t(1u << (first[a] + (b - a - 1)));
}

std::uint8_t stateOf(Cell i) { return state[i]; }
void setState(Cell i, std::uint8_t s) { state[i] = s; }
bool isLand(Cell i) { return (flags[i] & Land) != 0; }
int parentStep(Cell i) { return node[i].dirs & 15; }
bool onBorder(Cell i) {  // without a branch: the open area's walk asks it of every land
  const int c = i >> 8, r = i & 255;
  return (unsigned(c - 2) >= unsigned(cols - 2)) | (unsigned(r - 2) >= unsigned(rows - 2));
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
// The same a column at a time, bit r for row r: the lands that are not the mover's,
// those of the opponent, and the lands tried.
Plane landPlane, enemyPlane, triedPlane;

#if defined(__SSE2__)
// The same sixteen rows at a time, for fields of 16 rows or more: the last sixteen of
// a column end at its last row, doing some of the rows before again.
Census classifyBy16(std::uint8_t mover) {
  const std::uint8_t opponent = mover == BlueLand ? RedLand : BlueLand;
  const auto& cells = field->Cells;
  const int blocks = (rows + 15) / 16;
  const auto start = [&](int k) { return std::min(1 + 16 * k, rows - 15); };
  const __m128i moverBytes = _mm_set1_epi8(char(mover)), opponentBytes = _mm_set1_epi8(char(opponent));
  const __m128i freeBytes = _mm_set1_epi8(char(FreeLand)), one = _mm_set1_epi8(1);
  // The mover's lands in the cell and the two beside it in its column, for the
  // columns before, at and after the one classified (by column % 3).
  static __m128i inColumn[3][GridSize / 16];
  const auto countColumn = [&](int c) {
    for (int k = 0; k < blocks; ++k) {
      const int r = start(k);
      __m128i n = _mm_setzero_si128();
      for (int dr = -1; dr <= 1; ++dr)
        n = _mm_sub_epi8(n, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[c][r + dr])), moverBytes));
      inColumn[c % 3][k] = n;
    }
  };
  unsigned tried = 0, enemy = 0;
  countColumn(0);
  countColumn(1);
  for (int c = 1; c <= cols; ++c) {
    countColumn(c + 1);
    for (int k = 0; k < blocks; ++k) {
      const int r = start(k);
      const __m128i around = _mm_add_epi8(_mm_add_epi8(inColumn[(c + 2) % 3][k], inColumn[c % 3][k]), inColumn[(c + 1) % 3][k]);
      const __m128i code = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[c][r]));
      const __m128i mine = _mm_cmpeq_epi8(code, moverBytes);
      const __m128i enemies = _mm_cmpeq_epi8(code, opponentBytes);
      const __m128i tries = _mm_and_si128(_mm_cmpeq_epi8(code, freeBytes), _mm_cmpgt_epi8(around, one));
      const __m128i f = _mm_or_si128(_mm_andnot_si128(mine, _mm_set1_epi8(Land)),
                                     _mm_or_si128(_mm_and_si128(enemies, _mm_set1_epi8(Enemy)), _mm_and_si128(tries, _mm_set1_epi8(Tried))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&flags[c * GridSize + r]), f);
      const unsigned land = ~unsigned(_mm_movemask_epi8(mine)) & 0xFFFF, enemyRows = unsigned(_mm_movemask_epi8(enemies)),
                     triedRows = unsigned(_mm_movemask_epi8(tries));
      tried |= triedRows;
      enemy |= enemyRows;
      const int word = r >> 6, shift = r & 63;  // the sixteen rows may reach into the next word
      const auto put = [&](Column& plane, std::uint64_t bits) {
        plane.w[word] |= bits << shift;
        if (shift > 48 && word < 3) plane.w[word + 1] |= bits >> (64 - shift);
      };
      put(landPlane[c], land);
      put(enemyPlane[c], enemyRows);
      put(triedPlane[c], triedRows);
    }
  }
  return {tried != 0, enemy != 0};
}
#endif

Census classify(std::uint8_t mover) {
  Census census;
  const std::uint8_t opponent = mover == BlueLand ? RedLand : BlueLand;
  const auto& cells = field->Cells;
  std::memset(flags, 0, std::size_t(cols + 2) * GridSize);
  std::memset(state, Unseen, std::size_t(cols + 2) * GridSize);
  for (int c = 0; c < GridSize; ++c) landPlane[c] = enemyPlane[c] = triedPlane[c] = NoRows;
  std::memset(trial, 0xFF, std::size_t(cols + 2) * GridSize * sizeof trial[0]);  // NoTrial
#if defined(__SSE2__)
  if (rows >= 16) return classifyBy16(mover);
#endif
  std::uint64_t tried = 0, enemy = 0;
  // The mover's lands in the cell and the two beside it in its column, eight rows at
  // a time, for the columns before, at and after the one classified (by column % 3).
  static std::uint64_t inColumn[3][GridSize / 8];
  const auto countColumn = [&](int c) {
    for (int r = 1, k = 0; r + 7 <= rows && r + 8 < GridSize; r += 8, ++k) {
      std::uint64_t n = 0;
      for (int dr = -1; dr <= 1; ++dr) n += bytesEqual(load8(&cells[c][r + dr]), mover);
      inColumn[c % 3][k] = n;
    }
  };
  countColumn(0);
  countColumn(1);
  for (int c = 1; c <= cols; ++c) {
    const Cell col = Cell(c * GridSize);
    countColumn(c + 1);
    int r = 1;
    // Eight rows at a time while the rows above and below lie in the column.
    for (int k = 0; r + 7 <= rows && r + 8 < GridSize; r += 8, ++k) {
      // The mover's lands in the 3 x 3 block of each cell.
      const std::uint64_t around = inColumn[(c + 2) % 3][k] + inColumn[c % 3][k] + inColumn[(c + 1) % 3][k];
      const std::uint64_t code = load8(&cells[c][r]);
      const std::uint64_t land = ~bytesEqual(code, mover) & Ones;
      const std::uint64_t enemies = bytesEqual(code, opponent);
      const std::uint64_t twoOrMore = ((around + 0x7E7E7E7E7E7E7E7EULL) >> 7) & Ones;  // sums are at most 9
      const std::uint64_t tries = bytesEqual(code, FreeLand) & twoOrMore;
      const std::uint64_t f = land * Land | enemies * Enemy | tries * Tried;
      std::memcpy(&flags[col + r], &f, sizeof f);
      tried |= tries;
      enemy |= enemies;
      const int word = r >> 6, shift = r & 63;  // the eight rows may reach into the next word
      const auto put = [&](Column& plane, std::uint64_t bytes) {
        const std::uint64_t bits = gather(bytes << 7);
        plane.w[word] |= bits << shift;
        if (shift > 56 && word < 3) plane.w[word + 1] |= bits >> (64 - shift);
      };
      put(landPlane[c], land);
      put(enemyPlane[c], enemies);
      put(triedPlane[c], tries);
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
      if (f & Land) set(landPlane[c], r);
      if (f & Enemy) set(enemyPlane[c], r);
      if (f & Tried) set(triedPlane[c], r);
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
      if (r + 7 <= rows - 1 && bytesEqual(load8(&state[i]), PocketDone) == 0) {  // eight at once
        r += 7;
        continue;
      }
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

// Per cell of the field, one bit per side step (up, down, left, right) to a land that
// is not the mover's, and above them one bit per corner step (the steps 4 to 7) to
// such a land that passes between two of the mover's lands.
std::uint8_t landSides[Planes];

void findLandSides() {
  for (int c = 1; c <= cols; ++c) {
    int r = 1;
    for (; r <= rows && r + 8 < GridSize; r += 8) {  // eight at once, within the column's bytes
      const auto at = [&](int dc, int dr) { return load8(&flags[(c + dc) * GridSize + r + dr]) & Ones; };
      const std::uint64_t up = at(0, -1), down = at(0, 1), left = at(-1, 0), right = at(1, 0);
      const std::uint64_t sides = up << Up | down << Down | left << Left | right << Right;
      const std::uint64_t corners = (at(-1, -1) & ~(left | up)) << 4 | (at(-1, 1) & ~(left | down)) << 5 |
                                    (at(1, -1) & ~(right | up)) << 6 | (at(1, 1) & ~(right | down)) << 7;
      store8(&landSides[c * GridSize + r], sides | corners);
    }
    for (; r <= rows; ++r) {
      const Cell x = Cell(c * GridSize + r);
      unsigned sides = 0;
      for (int s = 0; s < 4; ++s) sides |= unsigned(flags[x + Step[s]] & Land) << s;
      for (int s = 4; s < 8; ++s)
        if (!(sides & ((1u << Beside[s - 4][0]) | (1u << Beside[s - 4][1])))) sides |= unsigned(flags[x + Step[s]] & Land) << s;
      landSides[x] = std::uint8_t(sides);
    }
  }
}

// Open land: one bit per side step to a child whose subtree taking the land cuts off.
std::uint8_t cutSides[Planes];
// Lands unseen at the corners of open lands as they were walked, at most four each.
Cell doubt[4 * Planes];
int doubts;

// Discovers open land x, reached by the side step `parent` back (NoStep at a root);
// returns the side steps still to try from it.
unsigned discoverOpen(Cell x, std::uint8_t parent) {
  setState(x, OpenActive);
  Node& n = node[x];
  const unsigned sides = landSides[x] & 15;
  n.dirs = parent;
  n.pre = n.low = ++order;
  if (onBorder(x)) n.low = 0;  // joined to the edge
  n.size = 1;
  n.enemies = (flags[x] & Enemy) ? 1 : 0;
  n.sumAll = n.sumEnemy = 0;
  n.up = x;
  n.links = 0;
  cutSides[x] = 0;
  if (flags[x] & Tried) recHead[x] = NoRecord;
  // The corners that matter pass between two of the mover's lands: across any other
  // corner, x and its corner neighbour are joined by a side step anyway.
  for (unsigned corners = landSides[x] >> 4; corners != 0; corners &= corners - 1) {
    const Cell y = Cell(x + Step[4 + std::countr_zero(corners)]);
    const std::uint8_t st = state[y];
    if (st == PocketDone)
      touchPocket(x, node[y].up);
    else if (st == OpenDone)
      cornerOfOpen(y);
    else if (st == Unseen)  // the walk finds the open area: a pocket, or an open land walked later
      doubt[doubts++] = y;
  }
  return parent == NoStep ? sides : sides & ~(1u << parent);
}

// An open land tried: the parts it cuts off become enclosed, join at corners each
// other and the pockets they touch, and each joined group counts if it holds an
// enemy; the pockets that joined no longer count on their own.
void scoreOpenLand(Cell u) {
  const Node& nu = node[u];
  const int cut = cutSides[u];
  if (cut == 0) {
    trial[u] = std::uint16_t(base);
    return;
  }
  if ((cut & (cut - 1)) == 0) {  // one part: it joins what it touches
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
    const int parts = popcount64(unsigned(m));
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

// The path of the open area's walk, from the root: each land with the side steps it
// has still to try. Kept apart from the lands' records so that the walk's next step
// never waits for a record to load.
struct PathStep {
  Cell v;
  std::uint8_t sides;
};
PathStep path[Planes];

void walkOpen(Cell s) {
  int depth = 0;
  path[0] = {s, std::uint8_t(discoverOpen(s, NoStep))};
  for (;;) {
    PathStep& at = path[depth];
    const Cell v = at.v;
    if (at.sides != 0) {
      const int next = std::countr_zero(unsigned(at.sides));
      at.sides = std::uint8_t(at.sides & (at.sides - 1));
      const Cell n = Cell(v + Step[next]);
      if (stateOf(n) <= Open) {  // not walked yet (Unseen when the walk finds the open area)
        path[depth + 1] = {n, std::uint8_t(discoverOpen(n, Back[next]))};
        ++depth;
      } else {
        node[v].low = std::min(node[v].low, node[n].pre);
      }
      continue;
    }
    Node& nv = node[v];
    setState(v, OpenDone);
    if (flags[v] & Tried) scoreOpenLand(v);
    if (depth == 0) {
      nv.up = Edge;
      return;
    }
    const Cell u = path[--depth].v;
    Node& nu = node[u];
    const int p = nv.dirs & 15;
    cutSides[u] = std::uint8_t(cutSides[u] | unsigned(nv.low >= nu.pre) << Back[p]);
    nu.low = std::min(nu.low, nv.low);
    nu.size += nv.size;
    nu.enemies += nv.enemies;
    nu.sumAll += nv.sumAll;
    nu.sumEnemy += nv.sumEnemy;
    nv.up = u;
  }
}

// ---- Most lands at once ----
//
// Before any walk: the open area and the pockets holding an enemy are flooded a
// column at a time, and the lands that cut nothing are found from their
// neighbourhoods, all lands together. Taking a land cuts something off only where it
// closes a loop: in the open area, a loop of cells that are neither open nor beyond
// the edge, through two groups of them around the land (groups that touch at most
// at a corner) that belong to one connected set; in a pocket, a loop of cells
// outside the pocket, through two groups of them around the land (touching by a
// side) that belong to one connected set outside it. A group that is a single cell
// whose other neighbours all lie on the far side is a set of its own: it closes no
// loop. So a land with at most one group around it that is not such a single cell
// cuts nothing, and keeps the count with nothing taken (in a pocket holding an
// enemy, that count less the land itself).
//
// Of the open lands left, those cut nothing whose groups of walls around them
// belong to different walls (below); the few lands left then are tried one by one,
// with floods from the cells beside them that stop as soon as each part is known to
// be enclosed or open. When those floods
// would cost more than a walk, the walks above take over.

FloodSpace space;
Plane openPlane, pocketPlane, enemyPocketPlane;
Plane passable;  // the open area and everything beyond the edge
bool openKnown;  // whether openPlane holds the whole open area
Plane candidates;  // the lands that need a look of their own
long lands;        // of the field that are not the mover's

// A plane shifted so that bit r of column c tells about the neighbour of (c, r) in
// each direction.
struct Ring {
  Column n, ne, e, se, s, sw, w, nw;
};
inline Ring ringOf(const Plane& p, int c) {
  return {shiftedDown(p[c]), shiftedDown(p[c + 1]), p[c + 1], shiftedUp(p[c + 1]),
          shiftedUp(p[c]),   shiftedUp(p[c - 1]),   p[c - 1], shiftedDown(p[c - 1])};
}

const Column AllRows = rowSpan(0, 255);

// Counters of up to 15, one per row, held as four bit slices of a column.
struct Counter {
  Column bit[4] = {NoRows, NoRows, NoRows, NoRows};
  void add(Column x) {
    for (auto& b : bit) {
      const Column carry = b & x;
      b = b ^ x;
      x = carry;
    }
  }
};
// The rows where a <= b + 1: where b + 1 - a, that is b + ~a + 2 in five bits, has
// its sign bit clear.
inline Column atMostOneMore(const Counter& a, const Counter& b) {
  Column x[5], y[5], sum[5], carry = NoRows;
  for (int k = 0; k < 4; ++k) x[k] = b.bit[k], y[k] = without(AllRows, a.bit[k]);
  x[4] = NoRows;
  y[4] = AllRows;
  for (int k = 0; k < 5; ++k) {
    sum[k] = x[k] ^ y[k] ^ carry;
    carry = (x[k] & y[k]) | (carry & (x[k] ^ y[k]));
  }
  carry = AllRows;  // adding 2: bit 1, carried in from bit 0 which stays
  for (int k = 1; k < 5; ++k) {
    const Column t = sum[k] ^ carry;
    carry = sum[k] & carry;
    sum[k] = t;
  }
  return without(AllRows, sum[4]);
}

// The lands of column c in the open area that cut nothing. `passable` holds the open
// area and everything beyond the edge; `alone` the cells that are neither, all of
// whose eight neighbours are.
Column openLandsCuttingNothing(const Plane& passable, const Plane& alone, int c) {
  const Ring q = ringOf(passable, c);
  // Groups of the passable cells beside the land, joined through the corners: one
  // begins at a side whose neighbour side before it, with the corner between, does
  // not join it; and the whole ring passable is one group.
  Counter groups, single;
  groups.add(without(q.n, q.w & q.nw));
  groups.add(without(q.e, q.n & q.ne));
  groups.add(without(q.s, q.e & q.se));
  groups.add(without(q.w, q.s & q.sw));
  groups.add(q.n & q.e & q.s & q.w & q.ne & q.se & q.sw & q.nw);
  // As many groups of the other cells lie between them; those that are a cell alone
  // close no loop.
  const Ring a = ringOf(alone, c);
  for (const Column& x : {a.n, a.ne, a.e, a.se, a.s, a.sw, a.w, a.nw}) single.add(x);
  return atMostOneMore(groups, single);
}

// The lands of column c in a pocket that cut nothing: `outside` holds every cell not
// in a pocket, `alone` those of them whose four side neighbours are in one.
Column pocketLandsCuttingNothing(const Plane& outside, const Plane& alone, int c) {
  const Ring o = ringOf(outside, c);
  // Groups of outside cells around the land, side to side: one begins wherever the
  // cell before it in the ring is in the pocket.
  Counter groups, single;
  groups.add(without(o.n, o.nw));
  groups.add(without(o.ne, o.n));
  groups.add(without(o.e, o.ne));
  groups.add(without(o.se, o.e));
  groups.add(without(o.s, o.se));
  groups.add(without(o.sw, o.s));
  groups.add(without(o.w, o.sw));
  groups.add(without(o.nw, o.w));
  const Ring a = ringOf(alone, c);
  for (const Column& x : {a.n, a.ne, a.e, a.se, a.s, a.sw, a.w, a.nw}) single.add(x);
  return atMostOneMore(groups, single);
}

// ---- The walls around the open area ----
//
// The cells of the field outside the open area (the mover's lands and the pockets)
// are the walls; two walls touching at a side or a corner are one wall. An open land
// that the neighbourhood leaves in doubt cuts something off exactly when two of the
// groups of walls around it belong to one wall: with the land they close a loop, and
// the open cell beside it between those groups lies inside. The walls are found a
// run of a column at a time, runs that touch joined with union-find.

// The last row of the run of `a` that holds row r (row 255 is never in one).
int runBottom(const Column& a, int r) {
  int k = r >> 6;
  std::uint64_t gaps = ~a.w[k] & (~std::uint64_t(0) << (r & 63));
  while (gaps == 0 && k < 3) gaps = ~a.w[++k];
  return 64 * k + std::countr_zero(gaps) - 1;
}

std::uint16_t runOf[Planes];      // the run of a wall cell
std::uint16_t runParent[Planes];  // union-find over the runs (run 0 is unused)

std::uint16_t wallOf(std::uint16_t run) {
  while (runParent[run] != run) {
    runParent[run] = runParent[runParent[run]];
    run = runParent[run];
  }
  return run;
}

// Labels the walls: the cells that are not `passable`.
void labelWalls() {
  const auto join = [](Cell x, Cell y) {  // the newer wall into the older: the paths stay short
    const std::uint16_t a = wallOf(runOf[x]), b = wallOf(runOf[y]);
    if (a != b) runParent[std::max(a, b)] = std::min(a, b);
  };
  std::uint16_t next = 0;
  Column before = NoRows, startsBefore = NoRows;  // of the column before
  for (int c = 1; c <= cols; ++c) {
    const Column wall = without(rowSpan(1, rows), passable[c]);
    // The runs of the column: each begins at a wall whose row above is no wall.
    const Column starts = without(wall, shiftedDown(wall));
    forRows(starts, [&](int top) {
      const std::uint16_t id = ++next;
      runParent[id] = id;
      std::fill_n(&runOf[c * GridSize + top], runBottom(wall, top) - top + 1, id);
    });
    // A run of the column before touches a run of this one, corners included, when it
    // begins beside it or just below it, or holds the row just above it.
    const Cell here = Cell(c * GridSize), left = Cell(here - GridSize);
    forRows(startsBefore & (wall | shiftedDown(wall)), [&](int r) { join(Cell(left + r), Cell(here + (has(wall, r) ? r : r - 1))); });
    forRows(starts & shiftedDown(before), [&](int r) { join(Cell(here + r), Cell(left + r - 1)); });
    before = wall;
    startsBefore = starts;
  }
  for (std::uint16_t run = 1; run <= next; ++run) runParent[run] = runParent[runParent[run]];  // each run straight to its wall, through its older parent, which already is
}

// The parts that taking open land u leaves around it, told from the walls around
// it. Around the ring of eight cells, groups of walls (a corner between two walls
// joins them) alternate with gaps of passable cells. Two groups that belong to one
// wall close a loop through u and part the gaps on one side of it from those on the
// other; gaps that no such loop parts lie in one part.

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
unsigned wallsAround(Cell u) {
  const int c = u >> 8, r = u & 255;
  const unsigned left = threeRows(passable[c - 1], r), here = threeRows(passable[c], r), right = threeRows(passable[c + 1], r);
  const unsigned open = (here & 1) | right << 1 | (here & 4) << 2 | (left & 4) << 3 | (left & 2) << 5 | (left & 1) << 7;
  return ~open & 0xFF;
}

// An open land left in `candidates`: the part of the cells around it, three bits a
// part plus one (the edge's, then the sides' up, down, left, right).
std::uint16_t partsAround[Planes];

// Whether open land u, left in `candidates`, cuts something off by the walls around
// it (labelled first); if it does, partsAround keeps, for each side step from u, the
// part of the cell there (-1 for a wall), and the part of the gap holding the cells
// beyond the edge (-1 when none does).
bool cutsByWalls(Cell u) {
  const RingShape& shape = Rings.of[wallsAround(u)];
  if (shape.groups < 2) return false;  // one part at most
  std::uint16_t label[4];
  unsigned same = 0;
  for (int g = 0; g < shape.groups; ++g) {
    label[g] = runParent[runOf[u + RingStep[shape.wallPlace[g]]]];
    for (int h = 0; h < g; ++h)
      if (label[h] == label[g]) same |= pairBit(h, g);
  }
  const GapParts& gaps = GapsOfRing.of[shape.groups][same];
  if (gaps.parts <= 1) return false;
  const auto partAt = [&](int k) { return shape.gapOf[k] < 0 ? -1 : int(gaps.partOfGap[shape.gapOf[k]]); };
  int edgePart = -1;
  if (onBorder(u))
    for (int k = 0; k < 8; ++k) {
      const int x = u + RingStep[k], c = x >> 8, r = x & 255;
      if (c < 1 || c > cols || r < 1 || r > rows) edgePart = partAt(k);
    }
  std::uint16_t code = std::uint16_t(edgePart + 1);
  for (int s = 0; s < 4; ++s) code = std::uint16_t(code << 3 | (partAt(SidePlace[s]) + 1));
  partsAround[u] = code;
  return true;
}

// The open area in openPlane, flooded by columns from the edge; `whole`: even where
// the corridors wind. Returns whether it is whole (openKnown).
bool floodOpenArea(bool whole) {
  const Column edgeRows = rowSpan(1, 1) | rowSpan(rows, rows);
  static Plane room;
  for (int c = 0; c < GridSize; ++c) {
    openPlane[c] = NoRows;
    room[c] = landPlane[c];
    if (c < 1 || c > cols) continue;
    openPlane[c] = (c == 1 || c == cols) ? landPlane[c] : landPlane[c] & edgeRows;
  }
  if (whole) flood(space, room, openPlane, cols, rows, false);
  openKnown = whole || floodUnlessWinding(space, room, openPlane, cols, rows, false);
  return openKnown;
}

// Floods the open area, the pockets, and those holding an enemy (the count with
// nothing taken); writes the counts of the lands that cut nothing and leaves the
// others in `candidates`. Returns how many are left, or -1 when the open area winds
// (corridors, where nearly every land cuts something off: openPlane is then not
// whole) or too many lands are left: the walks then do all.
int countLandsCuttingNothing() {
  const Column field = rowSpan(1, rows);
  static Plane room;
  if (!floodOpenArea(false)) return -1;  // corridors: nearly every land cuts something off

  bool anyPocket = false;
  for (int c = 0; c < GridSize; ++c) {
    pocketPlane[c] = without(landPlane[c], openPlane[c]);
    enemyPocketPlane[c] = pocketPlane[c] & enemyPlane[c];
    anyPocket = anyPocket || any(pocketPlane[c]);
  }
  base = 0;
  if (anyPocket) {
    for (int c = 0; c < GridSize; ++c) room[c] = pocketPlane[c];
    flood(space, room, enemyPocketPlane, cols, rows, true);
    for (int c = 1; c <= cols; ++c) base += popcount(enemyPocketPlane[c]);
  }

  // Beyond the edge counts as open; a cell alone among open cells; a cell outside
  // the pockets alone among pocket cells.
  static Plane openAlone, outside, pocketAlone;
  for (int c = 0; c < GridSize; ++c) {
    passable[c] = c < 1 || c > cols ? AllRows : openPlane[c] | without(AllRows, field);
    outside[c] = without(AllRows, pocketPlane[c]);
    openAlone[c] = pocketAlone[c] = NoRows;
  }
  for (int c = 1; c <= cols; ++c) {
    const Ring q = ringOf(passable, c);
    openAlone[c] = without(q.n & q.ne & q.e & q.se & q.s & q.sw & q.w & q.nw, passable[c]);
    if (!anyPocket) continue;
    const Ring p = ringOf(pocketPlane, c);
    pocketAlone[c] = outside[c] & p.n & p.e & p.s & p.w;
  }

  int left = 0;
  for (int c = 0; c < GridSize; ++c) {
    candidates[c] = NoRows;
    const Column tried = c >= 1 && c <= cols ? triedPlane[c] : NoRows;
    if (!any(tried)) continue;
    const Column open = tried & openPlane[c];
    const Column openDone = any(open) ? open & openLandsCuttingNothing(passable, openAlone, c) : NoRows;
    forRows(openDone, [&](int r) { trial[c * GridSize + r] = std::uint16_t(base); });
    const Column inPocket = without(tried, openPlane[c]);
    const Column withEnemy = inPocket & enemyPocketPlane[c];
    forRows(without(inPocket, withEnemy), [&](int r) { trial[c * GridSize + r] = std::uint16_t(base); });
    const Column pocketDone = any(withEnemy) ? withEnemy & pocketLandsCuttingNothing(outside, pocketAlone, c) : NoRows;
    forRows(pocketDone, [&](int r) { trial[c * GridSize + r] = std::uint16_t(base - 1); });
    candidates[c] = without(open, openDone) | without(withEnemy, pocketDone);
    left += popcount(candidates[c]);
  }
  // Lands that cut something each cost a flood of what they cut off: when they are
  // many (corridors, where every land cuts the rest of its corridor off), the walks
  // cost less.
  lands = 0;
  for (int c = 1; c <= cols; ++c) lands += popcount(landPlane[c]);
  return left > lands / 8 ? -1 : left;
}

// ---- One land at a time ----
//
// A land tried on its own: floods over the open area (or over its pocket) without
// the land, in turn a cell at a time, until every part it leaves is known to be
// enclosed or open. Of an open land the walls around it have told the parts: one
// flood each, from the cells beside the land in it; a part that reaches the edge of
// the field is open, a part whose flood runs dry is enclosed. Once every part is
// known, the land's count follows from the enclosed parts, which join each other at
// corners and through the pockets they touch there. In a pocket, a flood starts from
// each cell beside the land and floods that meet are one piece.

// Where a cell lies: in the open area (at the edge of the field), in a pocket (or
// neither).
enum : std::uint8_t { InOpen = 1, InPocket = 2, AtEdge = 4 };
std::uint8_t kind[Planes];

constexpr int MaxFloods = 8;
std::uint32_t seenBy[Planes];  // serial * MaxFloods + flood, of the land whose flood took the cell
std::uint32_t serial;          // of the land being tried
std::uint16_t pocketOf[Planes];  // pocket number of a pocket cell, 0 before it is numbered
int pockets;                     // pockets numbered in this call
Cell pocketSize[Planes], pocketEnemies[Planes];
Cell floodCells[MaxFloods][Planes];  // each flood's cells, in the order taken
Cell pocketQueue[Planes];
long budget;  // cells the floods may still take before the walks cost less

// The number of the pocket of cell y, numbering its pocket first if it has none.
int pocketNumber(Cell y) {
  if (pocketOf[y] != 0) return pocketOf[y];
  const int id = ++pockets;
  int size = 0, enemies = 0, n = 0;
  pocketOf[y] = std::uint16_t(id);
  pocketQueue[n++] = y;
  while (n > 0) {
    const Cell x = pocketQueue[--n];
    ++size;
    enemies += (flags[x] & Enemy) != 0;
    for (int s = 0; s < 8; ++s) {
      const Cell z = Cell(x + Step[s]);
      if (pocketOf[z] == 0 && (kind[z] & InPocket)) {
        pocketOf[z] = std::uint16_t(id);
        pocketQueue[n++] = z;
      }
    }
  }
  pocketSize[id] = Cell(size);
  pocketEnemies[id] = Cell(enemies);
  return id;
}

// The stamp of the land about to be tried: its floods' cells get stamp + flood.
std::uint32_t nextStamp() {
  if (++serial >= 0xFFFFFFFFu / MaxFloods) {  // the stamps start again
    std::memset(seenBy, 0, sizeof seenBy);
    serial = 1;
  }
  return serial * MaxFloods;
}

// Tries land v of the open area on its own (partsAround holds its parts) and writes
// its count. False when the budget runs out first.
bool tryOpenLand(Cell v) {
  const std::uint32_t stamp = nextStamp();
  const auto taken = [&](Cell x) { return (seenBy[x] & ~std::uint32_t(MaxFloods - 1)) == stamp; };
  seenBy[v] = stamp + MaxFloods - 1;  // no flood enters the land itself

  // Per part: its cells (those before `next` gone on from), its enemies, whether it
  // is open.
  constexpr int MaxParts = 4;
  int parts = 0, next[MaxParts] = {}, cells[MaxParts] = {}, enemies[MaxParts] = {};
  bool open[MaxParts] = {};
  const auto take = [&](int p, Cell x) {
    seenBy[x] = stamp + std::uint32_t(p);
    floodCells[p][cells[p]++] = x;
    enemies[p] += (flags[x] & Enemy) != 0;
    open[p] = open[p] || (kind[x] & AtEdge) != 0;
  };
  std::uint16_t code = partsAround[v];
  int sidePart[4];
  for (int s = 3; s >= 0; --s, code >>= 3) sidePart[s] = (code & 7) - 1;
  if (const int edgePart = (code & 7) - 1; edgePart >= 0) {  // the part beyond the edge
    open[edgePart] = true;
    parts = edgePart + 1;
  }
  for (int s = 0; s < 4; ++s) {
    const int p = sidePart[s];
    if (p < 0) continue;
    parts = std::max(parts, p + 1);
    const Cell n = Cell(v + Step[s]);
    if ((kind[n] & InOpen) && !taken(n)) take(p, n);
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
      const Cell x = floodCells[p][next[p]++];
      for (int s = 0; s < 4; ++s) {
        const Cell y = Cell(x + Step[s]);
        if (!(kind[y] & InOpen) || taken(y)) continue;
        if (--budget < 0) return false;
        take(p, y);
      }
      changed = changed || next[p] == cells[p] || open[p];
    }
  }
  if (running >= 0) open[running] = true;  // the one part left is the open one

  // The enclosed parts join at corners, and through the pockets they touch there:
  // a few per land.
  int group[MaxParts];
  for (int p = 0; p < parts; ++p) group[p] = p;
  const auto groupOf = [&](int p) {
    while (group[p] != p) p = group[p];
    return p;
  };
  const auto join = [&](int a, int b) { group[groupOf(a)] = groupOf(b); };
  struct Touch {
    int pocket, part;
  };
  static Touch touched[Planes];
  int touches = 0;
  static std::uint32_t touchSerial[Planes];  // the serial of the land that last touched a pocket ...
  static int touchIndex[Planes];             // ... and where in `touched`
  for (int p = 0; p < parts; ++p) {
    if (open[p]) continue;
    for (int i = 0; i < cells[p]; ++i)
      for (int s = 4; s < 8; ++s) {
        const Cell y = Cell(floodCells[p][i] + Step[s]);
        if (kind[y] & InPocket) {
          const int id = pocketNumber(y);
          if (touchSerial[id] != serial) {
            touchSerial[id] = serial;
            touchIndex[id] = touches;
            touched[touches++] = Touch{id, p};
          } else {
            join(p, touched[touchIndex[id]].part);
          }
        } else if (taken(y)) {
          const int g = int(seenBy[y] & (MaxFloods - 1));
          if (g < parts && g != p && !open[g]) join(p, g);
        }
      }
  }
  int count = base, lands[MaxParts] = {}, inside[MaxParts] = {};
  for (int p = 0; p < parts; ++p)
    if (!open[p]) {
      lands[groupOf(p)] += cells[p];
      inside[groupOf(p)] += enemies[p];
    }
  for (int k = 0; k < touches; ++k) {
    const int id = touched[k].pocket, g = groupOf(touched[k].part);
    if (pocketEnemies[id] > 0) count -= pocketSize[id];  // counted with nothing taken, and now with its group
    lands[g] += pocketSize[id];
    inside[g] += pocketEnemies[id];
  }
  for (int p = 0; p < parts; ++p)
    if (!open[p] && groupOf(p) == p && inside[p] > 0) count += lands[p];
  trial[v] = std::uint16_t(count);
  return true;
}

// Tries land v of a pocket holding an enemy on its own and writes its count. False
// when the budget runs out first.
bool tryPocketLand(Cell v) {
  const std::uint32_t stamp = nextStamp();
  const auto takenBy = [&](Cell x) { return (seenBy[x] & ~std::uint32_t(MaxFloods - 1)) == stamp ? int(seenBy[x] & (MaxFloods - 1)) : -1; };

  // Per flood: its cells (those before `next` gone on from), and enemies; the union
  // of floods that met.
  int floods = 0, next[MaxFloods], up[MaxFloods], cells[MaxFloods], enemies[MaxFloods];
  const auto top = [&](int f) {
    while (up[f] != f) f = up[f];
    return f;
  };
  const auto take = [&](int f, Cell x) {
    seenBy[x] = stamp + std::uint32_t(f);
    floodCells[f][cells[f]++] = x;
    enemies[f] += (flags[x] & Enemy) != 0;
  };
  for (int s = 0; s < 8; ++s) {
    const Cell n = Cell(v + Step[s]);
    if (!(kind[n] & InPocket) || takenBy(n) >= 0) continue;
    up[floods] = floods, next[floods] = cells[floods] = enemies[floods] = 0;
    take(floods++, n);
  }

  // Every piece is known when every piece is dry but for at most one.
  const auto known = [&](int& running) {
    bool pieceRunning[MaxFloods] = {};
    for (int f = 0; f < floods; ++f) pieceRunning[top(f)] = pieceRunning[top(f)] || next[f] < cells[f];
    int runs = 0;
    running = -1;
    for (int f = 0; f < floods; ++f)
      if (up[f] == f && pieceRunning[f]) {
        ++runs;
        running = f;
      }
    return runs <= 1;
  };
  int running = -1;
  bool changed = true;  // whether a piece ran dry or met another
  for (;;) {
    if (changed && known(running)) break;
    changed = false;
    for (int f = 0; f < floods; ++f) {
      if (next[f] == cells[f]) continue;
      const Cell x = floodCells[f][next[f]++];
      for (int s = 0; s < 8; ++s) {
        const Cell y = Cell(x + Step[s]);
        if (y == v || !(kind[y] & InPocket)) continue;
        if (const int g = takenBy(y); g >= 0) {
          const int a = top(f), b = top(g);
          if (a != b) {
            up[a] = b;
            changed = true;
          }
          continue;
        }
        if (--budget < 0) return false;
        take(f, y);
      }
      changed = changed || next[f] == cells[f];
    }
  }

  // The pieces, by their root flood; the one still running holds the rest.
  int pieceCells[MaxFloods] = {}, pieceEnemies[MaxFloods] = {};
  for (int f = 0; f < floods; ++f) {
    pieceCells[top(f)] += cells[f];
    pieceEnemies[top(f)] += enemies[f];
  }
  const int id = pocketNumber(v);
  int count = base - pocketSize[id], restCells = pocketSize[id] - 1, restEnemies = pocketEnemies[id];
  for (int f = 0; f < floods; ++f) {
    if (up[f] != f || f == running) continue;
    restCells -= pieceCells[f];
    restEnemies -= pieceEnemies[f];
    if (pieceEnemies[f] > 0) count += pieceCells[f];
  }
  if (restEnemies > 0) count += restCells;  // the piece still running, or the whole rest
  if (running < 0 && restCells > 0) return false;  // cannot be: every piece was counted
  trial[v] = std::uint16_t(count);
  return true;
}

// For the walks: the open area, from the flood by columns (openPlane); every state is
// Unseen before.
void markOpen() {
  for (int c = 1; c <= cols; ++c)  // eight rows at a time
    for (int k = 0; 8 * k <= rows; ++k) {
      const std::uint64_t bits = (openPlane[c].w[k >> 3] >> (8 * (k & 7))) & 0xFF;
      if (bits != 0) store8(&state[c * GridSize + 8 * k], Spread.of[bits] & (Ones * Open));
    }
}

// Tries every land left in `candidates` (`left` of them) on its own, those of the
// open area that the walls around them tell cut nothing aside; false when the floods
// would cost more than the walks: when the budget runs out, or when the lands tried so
// far show that it would. The columns are taken in an order spread over the field, so
// that the first lands tried tell what all will cost.
bool tryCandidates(int left) {
  const int chunks = (rows + 2 + 7) / 8;
  for (int c = 0; c <= cols + 1; ++c)  // where each cell of the field and its ring lies, eight rows at a time
    for (int k = 0; k < chunks; ++k) {
      const int word = k >> 3, shift = 8 * (k & 7);
      const auto rows = [&](const Plane& plane) { return Spread.of[(plane[c].w[word] >> shift) & 0xFF]; };
      store8(&kind[c * GridSize + 8 * k], (rows(openPlane) & Ones * InOpen) | (rows(pocketPlane) & Ones * InPocket));
    }
  for (int c = 1; c <= cols; ++c) {  // the edge of the field
    kind[c * GridSize + 1] |= AtEdge;
    kind[c * GridSize + rows] |= AtEdge;
  }
  for (int r = 1; r <= rows; ++r) {
    kind[GridSize + r] |= AtEdge;
    kind[cols * GridSize + r] |= AtEdge;
  }
  pockets = 0;
  for (int c = 1; c <= cols; ++c) forRows(pocketPlane[c], [&](int r) { pocketOf[c * GridSize + r] = 0; });
  const long start = budget = lands / 2;
  int stride = std::max(1, cols * 5 / 8);
  while (std::gcd(stride, cols) != 1) ++stride;
  bool wallsKnown = false;
  int done = 0;
  for (int k = 0; k < cols; ++k) {
    const int c = 1 + int(long(k) * stride % cols);
    bool ok = true;
    forRows(candidates[c], [&](int r) {
      if (!ok) return;
      const Cell u = Cell(c * GridSize + r);
      const bool inPocket = !has(openPlane[c], r);
      ++done;
      if (!inPocket) {
        if (!wallsKnown) labelWalls(), wallsKnown = true;
        if (!cutsByWalls(u)) {
          trial[u] = std::uint16_t(base);
          return;
        }
      }
      ok = inPocket ? tryPocketLand(u) : tryOpenLand(u);
      // Half again the budget, at the rate so far: the walks cost less.
      if (done % 16 == 0 && 2 * (start - budget) * left > 3 * start * done) ok = false;
    });
    if (!ok) return false;
  }
  return true;
}

// The walks. Every land's state is Unseen before them, or Open for the open area.
void walkPockets() {
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      const Cell i = Cell(c * GridSize + r);
      if (r + 7 <= rows - 1 && (load8(&flags[i]) & bytesEqual(load8(&state[i]), Unseen) & Ones) == 0) {
        r += 7;  // eight at once: no land unseen among them
        continue;
      }
      if (isLand(i) && stateOf(i) == Unseen) walkPocket(i);
    }
}

void walkOpenArea() {
  findLandSides();
  node[Edge].up = Edge;
  node[Edge].pre = 0;
  doubts = 0;
  forBorder([](Cell b) {
    if (isLand(b) && stateOf(b) <= Open) walkOpen(b);
  });
}

void restart() {
  base = 0;
  order = 0;
  recCount = 0;
}

// The pockets first, so that the open area's walk sees the pockets it touches.
void walkPocketsThenOpen() {
  restart();
  markOpen();
  walkPockets();
  scorePocketLands();
  walkOpenArea();
}

// Where the flood by columns gave up (winding corridors), the open area's walk finds
// the open area itself, before the pockets are known. That holds when no land it
// walks touches a pocket at a corner (the lands it left unseen at its corners were
// all walked later): the pockets are walked after it, and the count with nothing
// taken is added to its counts then. False when it touched a pocket: none of its
// counts hold then.
bool walkOpenThenPockets() {
  restart();
  walkOpenArea();
  for (int k = 0; k < doubts; ++k)
    if (stateOf(doubt[k]) == Unseen) return false;
  walkPockets();
  scorePocketLands();
  if (base != 0)
    for (int c = 1; c <= cols; ++c)
      forRows(triedPlane[c], [c](int r) {
        const Cell i = Cell(c * GridSize + r);
        if (stateOf(i) == OpenDone) trial[i] = std::uint16_t(trial[i] + base);
      });
  return true;
}

}  // namespace

const std::uint16_t* trialCounts(std::uint8_t mover) { return trialCounts(GameRecord, mover); }

BestTrial bestTrial() {
  BestTrial best;
  if (!triedKnown) return best;
#if defined(__SSE2__)
  // The highest count of each column, eight rows at a time (a land not tried counts 0;
  // counts are compared as signed numbers with the top bit turned over), then the
  // first row of the first column that holds the highest. Rows past the field are
  // not tried.
  const __m128i top = _mm_set1_epi16(short(0x8000)), none = _mm_set1_epi16(short(NoTrial));
  for (int c = 1; c <= cols; ++c) {
    if (!any(triedPlane[c])) continue;
    best.tried = true;
    __m128i m = top;
    for (int r = 0; r <= rows; r += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&trial[c * GridSize + r]));
      m = _mm_max_epi16(m, _mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi16(v, none), v), top));
    }
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    if (const std::uint16_t highest = std::uint16_t(_mm_extract_epi16(m, 0) ^ 0x8000); highest > best.count) {
      best.count = highest;
      best.col = c;
    }
  }
  if (best.count > 0)
    for (int r = 1; best.row == 0; ++r)
      if (trial[best.col * GridSize + r] == best.count) best.row = r;
#else
  for (int c = 1; c <= cols; ++c)
    forRows(triedPlane[c], [&](int r) {
      best.tried = true;
      if (const std::uint16_t n = trial[c * GridSize + r]; n > best.count) {
        best.count = n;
        best.col = c;
        best.row = r;
      }
    });
#endif
  return best;
}

namespace {

// Every count, into `trial`.
void countTrials(const TGameRecord& position, std::uint8_t mover) {
  field = &position;
  cols = position.ColCount;
  rows = position.RowCount;
  triedKnown = cols <= MaxFieldSize && rows <= MaxFieldSize;
  if (!triedKnown) {  // no ring inside the grid: nothing to try
    std::fill(std::begin(trial), std::end(trial), NoTrial);
    return;
  }
  const Census census = classify(mover);
  if (!census.tried) return;  // nothing to try
  if (!census.enemy) {               // no pocket can hold an enemy: every count is 0
    for (int c = 1; c <= cols; ++c) forRows(triedPlane[c], [c](int r) { trial[c * GridSize + r] = 0; });
    return;
  }
  if (const int left = countLandsCuttingNothing(); left == 0 || (left > 0 && tryCandidates(left))) return;

  // The walks, for every land tried.
  if (openKnown || !walkOpenThenPockets()) {
    if (!openKnown) {  // start again, the pockets first
      std::memset(state, Unseen, std::size_t(cols + 2) * GridSize);
      floodOpenArea(true);
    }
    walkPocketsThenOpen();
  }
}

#if defined(__SSE2__)
// ---- Fields whose corridors run across ----
//
// The walks step up and down first, along the columns, which lie together in memory;
// where the corridors run along the rows, nearly every step goes to another column.
// Such a field is tried turned over its diagonal, which changes no count (the capture
// knows no direction), and the counts and the lands tried are turned back.

// Whether the lands that are not the mover's lie beside each other along the rows
// more than twice as often as along the columns, in every ninth column (odd and even
// ones in turn, as shapes of period two would mislead).
bool runsAcross(const TGameRecord& position, std::uint8_t mover) {
  const int cols = position.ColCount, rows = position.RowCount;
  if (cols < 32 || rows < 32 || cols > MaxFieldSize || rows > MaxFieldSize) return false;
  long along = 0, across = 0;
  for (int c = 2; c < cols; c += 9) {
    std::uint64_t down = 0, side = 0;  // per byte, at most 31
    for (int r = 1; r + 8 <= rows; r += 8) {
      const auto notMover = [&](int dc, int dr) { return nonZeroBytes(load8(&position.Cells[c + dc][r + dr]) ^ (mover * Ones)); };
      const std::uint64_t here = notMover(0, 0);
      down += (here & notMover(0, 1)) >> 7;
      side += (here & notMover(1, 0)) >> 7;
    }
    along += long((down * Ones) >> 56);
    across += long((side * Ones) >> 56);
  }
  return across > 2 * along;
}

// Four rounds of interleaving rows k and k + n / 2 turn n rows of n lanes over
// their diagonal (16 bytes, or 8 counts).
template <class Lo, class Hi, int n>
void turnBlock(__m128i (&x)[n], Lo lo, Hi hi) {
  for (int round = 1; round < n; round *= 2) {
    __m128i y[n];
    for (int k = 0; k < n / 2; ++k) {
      y[2 * k] = lo(x[k], x[k + n / 2]);
      y[2 * k + 1] = hi(x[k], x[k + n / 2]);
    }
    std::copy(std::begin(y), std::end(y), std::begin(x));
  }
}

// The cells of `from` and its ring, turned over the diagonal into `to`.
void turnCells(const TGameRecord& from, TGameRecord& to) {
  to.ColCount = from.RowCount;
  to.RowCount = from.ColCount;
  for (int c = 0; c < from.ColCount + 2; c += 16)
    for (int r = 0; r < from.RowCount + 2; r += 16) {
      __m128i x[16];
      for (int k = 0; k < 16; ++k) x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&from.Cells[c + k][r]));
      turnBlock(x, [](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, [](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
      for (int k = 0; k < 16; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(&to.Cells[r + k][c]), x[k]);
    }
}

// The first n x n counts (n a multiple of 8) turned over the diagonal, in place.
void turnCounts(int n) {
  const auto at = [](int c, int r) { return reinterpret_cast<__m128i*>(&trial[c * GridSize + r]); };
  const auto lo = [](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); };
  const auto hi = [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); };
  for (int i = 0; i < n; i += 8)
    for (int j = i; j < n; j += 8) {
      __m128i a[8], b[8];
      for (int k = 0; k < 8; ++k) a[k] = _mm_loadu_si128(at(i + k, j)), b[k] = _mm_loadu_si128(at(j + k, i));
      turnBlock(a, lo, hi);
      turnBlock(b, lo, hi);
      for (int k = 0; k < 8; ++k) _mm_storeu_si128(at(j + k, i), a[k]), _mm_storeu_si128(at(i + k, j), b[k]);
    }
}

TGameRecord turned;  // the field being tried, turned over

// Tries the field turned over, and turns what the counts need back.
void countTrialsTurned(const TGameRecord& position, std::uint8_t mover) {
  turnCells(position, turned);
  std::fill(std::begin(trial), std::end(trial), NoTrial);
  countTrials(turned, mover);
  field = &position;
  cols = position.ColCount;
  rows = position.RowCount;
  turnCounts((std::max(cols, rows) + 2 + 7) / 8 * 8);
  static Plane tried;
  transpose(triedPlane, tried);
  std::copy(std::begin(tried), std::end(tried), std::begin(triedPlane));
}
#endif

}  // namespace

const std::uint16_t* trialCounts(const TGameRecord& position, std::uint8_t mover) {
#if defined(__SSE2__)
  if (runsAcross(position, mover)) {
    countTrialsTurned(position, mover);
    return trial;
  }
#endif
  countTrials(position, mover);
  return trial;
}
