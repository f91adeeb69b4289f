#include "game/Rules.h"

#include "game/GameView.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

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

// ---- Eight cells at once ----

inline std::uint64_t load8(const std::uint8_t* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void store8(std::uint8_t* p, std::uint64_t v) { std::memcpy(p, &v, sizeof v); }

constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7FULL;
constexpr std::uint64_t High = 0x8080808080808080ULL;
constexpr std::uint64_t Ones = 0x0101010101010101ULL;
// The high bit of each byte of v that is not zero (nonZeroBytes), that is zero (zeroBytes).
inline std::uint64_t nonZeroBytes(std::uint64_t v) { return (((v & Low7) + Low7) | v) & High; }
inline std::uint64_t zeroBytes(std::uint64_t v) { return ~nonZeroBytes(v) & High; }
// The high bits of eight bytes gathered into one byte, the first byte lowest.
inline std::uint64_t gather(std::uint64_t highBits) { return ((highBits >> 7) * 0x0102040810204080ULL) >> 56; }

// For every byte value, eight bytes that are 0xFF where the value has a bit.
struct ByteSpread {
  std::uint64_t of[256];
  constexpr ByteSpread() : of() {
    for (int v = 0; v < 256; ++v)
      for (int b = 0; b < 8; ++b)
        if (v >> b & 1) of[v] |= std::uint64_t(0xFF) << (8 * b);
  }
};
constexpr ByteSpread Spread;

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

struct Column {
  std::uint64_t w[4];
};

inline Column operator&(Column a, Column b) { return {{a.w[0] & b.w[0], a.w[1] & b.w[1], a.w[2] & b.w[2], a.w[3] & b.w[3]}}; }
inline Column operator|(Column a, Column b) { return {{a.w[0] | b.w[0], a.w[1] | b.w[1], a.w[2] | b.w[2], a.w[3] | b.w[3]}}; }
inline Column operator^(Column a, Column b) { return {{a.w[0] ^ b.w[0], a.w[1] ^ b.w[1], a.w[2] ^ b.w[2], a.w[3] ^ b.w[3]}}; }
inline Column without(Column a, Column b) { return {{a.w[0] & ~b.w[0], a.w[1] & ~b.w[1], a.w[2] & ~b.w[2], a.w[3] & ~b.w[3]}}; }
inline bool any(Column a) { return (a.w[0] | a.w[1] | a.w[2] | a.w[3]) != 0; }

// 256-bit sum: carries run toward the higher rows.
inline Column plus(Column a, Column b) {
  Column s;
  std::uint64_t carry = 0;
  for (int k = 0; k < 4; ++k) {
    const std::uint64_t t = a.w[k] + carry;
    const std::uint64_t c1 = t < carry;
    s.w[k] = t + b.w[k];
    carry = c1 | (s.w[k] < t);
  }
  return s;
}

inline std::uint64_t reversed64(std::uint64_t x) {
  x = ((x >> 1) & 0x5555555555555555ULL) | ((x & 0x5555555555555555ULL) << 1);
  x = ((x >> 2) & 0x3333333333333333ULL) | ((x & 0x3333333333333333ULL) << 2);
  x = ((x >> 4) & 0x0F0F0F0F0F0F0F0FULL) | ((x & 0x0F0F0F0F0F0F0F0FULL) << 4);
  return __builtin_bswap64(x);
}
// Row r becomes row 255 - r.
inline Column reversed(Column a) { return {{reversed64(a.w[3]), reversed64(a.w[2]), reversed64(a.w[1]), reversed64(a.w[0])}}; }

// Row r moves to r + 1, and to r - 1.
inline Column shiftedDown(Column a) {
  return {{a.w[0] << 1, (a.w[1] << 1) | (a.w[0] >> 63), (a.w[2] << 1) | (a.w[1] >> 63), (a.w[3] << 1) | (a.w[2] >> 63)}};
}
inline Column shiftedUp(Column a) {
  return {{(a.w[0] >> 1) | (a.w[1] << 63), (a.w[1] >> 1) | (a.w[2] << 63), (a.w[2] >> 1) | (a.w[3] << 63), a.w[3] >> 1}};
}

// A run of a column is a stretch of set bits: cells one below the other. This gives
// the cells of the runs of `room` from each seed toward the higher rows: adding the
// seeds carries from the lowest seed of a run through to its end. The seeds must lie
// within room.
inline Column fillTowardHigherRows(Column seeds, Column room) { return ((plus(room, seeds) ^ room) | seeds) & room; }

// The whole runs of `room` that hold a seed; `roomReversed` is room reversed.
inline Column runsWithSeeds(Column seeds, Column room, Column roomReversed) {
  return fillTowardHigherRows(seeds, room) | reversed(fillTowardHigherRows(reversed(seeds), roomReversed));
}

// Rows first..last of a column.
Column rowSpan(int first, int last) {
  Column m{{0, 0, 0, 0}};
  for (int k = 0; k < 4; ++k) {
    const int lo = std::max(first, 64 * k) - 64 * k, hi = std::min(last, 64 * k + 63) - 64 * k;
    if (lo <= hi) m.w[k] = (~std::uint64_t(0) >> (63 - (hi - lo))) << lo;
  }
  return m;
}

// The column of cells c for which test(offset of eight rows) sets the high bit of
// the byte of a row, among rows 0..RowCount + 1 (the caller masks off the ring).
template <class Test>
Column packColumn(int c, Test&& test) {
  Column col{{0, 0, 0, 0}};
  const int chunks = (G.RowCount + 2 + 7) / 8;
  for (int k = 0; k < chunks; ++k) col.w[k >> 3] |= gather(test(c * GridSize + 8 * k)) << (8 * (k & 7));
  return col;
}

inline std::uint8_t* edgeRow(int o) { return &EdgeMarks[o >> 8][o & 0xFF]; }
inline std::uint8_t* fillRow(int o) { return &FillMarks[o >> 8][o & 0xFF]; }
inline const std::uint8_t* codeRow(int o) { return &GameRecord.Cells[o >> 8][o & 0xFF]; }

// Sets to 0 the bytes of a grid column at the rows set in `rows`.
void clearRows(std::uint8_t (&grid)[GridSize][GridSize], int c, Column rows) {
  for (int k = 0; k < 4; ++k)
    for (std::uint64_t bits = rows.w[k]; bits != 0;) {
      const int byte = std::countr_zero(bits) >> 3;
      std::uint8_t* p = &grid[c][64 * k + 8 * byte];
      store8(p, load8(p) & ~Spread.of[(bits >> (8 * byte)) & 0xFF]);
      bits &= ~(std::uint64_t(0xFF) << (8 * byte));
    }
}

using Plane = Column[GridSize];

// b[j] bit k = a[k] bit j, for a 64 x 64 block of bits.
void transpose64(std::uint64_t (&a)[64]) {
  std::uint64_t m = 0x00000000FFFFFFFFULL;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j)
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// The plane turned over its diagonal: to[j] bit i = from[i] bit j.
void transpose(const Plane& from, Plane& to) {
  std::uint64_t block[64];
  for (int I = 0; I < 4; ++I)
    for (int J = 0; J < 4; ++J) {
      for (int k = 0; k < 64; ++k) block[k] = from[64 * I + k].w[J];
      transpose64(block);
      for (int k = 0; k < 64; ++k) to[64 * J + k].w[I] = block[k];
    }
}

Plane Room;           // the cells a flood may enter, a line per column (bit r: row r)
Plane Reached;        // the cells it has reached
Plane RoomAcross;     // Room and Reached with a line per row (bit c: column c)
Plane ReachedAcross;

inline int popcount64(std::uint64_t x) {  // the processor's own count is not in the baseline
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((x * 0x0101010101010101ULL) >> 56);
}
inline int popcount(const Column& a) { return popcount64(a.w[0]) + popcount64(a.w[1]) + popcount64(a.w[2]) + popcount64(a.w[3]); }

int runsOf(const Plane& plane, int lines) {
  int n = 0;
  for (int i = 1; i <= lines; ++i) n += popcount(without(plane[i], shiftedDown(plane[i])));
  return n;
}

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
  for (int c = cols + 1; c < GridSize; ++c) Room[c] = Reached[c] = Column{{0, 0, 0, 0}};
  Room[0] = Reached[0] = Column{{0, 0, 0, 0}};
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
    Reached[c] = Room[c] & packColumn(c, [&](int o) { return zeroBytes(load8(&marks[o >> 8][o & 0xFF])); });
}

// The pockets step for Mover against Opponent, all pockets at once: every cell of a
// pocket that holds an Opponent land gets both marks lowered and is passed to
// visit(c, r), column by column, rows ascending. Returns whether any was, and leaves
// them in Reached.
template <class Visit>
bool fillPockets(Visit&& visit) {
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint64_t mover = Mover * Ones, opponent = Opponent * Ones;
  const Column field = rowSpan(1, rows), inner = rowSpan(2, rows - 1);
  bool seeded = false;
  for (int c = 1; c <= cols; ++c) {
    Room[c] = packColumn(c, [&](int o) {
      return nonZeroBytes(load8(codeRow(o)) ^ mover) & nonZeroBytes(load8(edgeRow(o))) & nonZeroBytes(load8(fillRow(o)));
    }) & field;
    Reached[c] = Column{{0, 0, 0, 0}};
    if (c < 2 || c > cols - 1 || !any(Room[c])) continue;
    const Column seeds = packColumn(c, [&](int o) { return zeroBytes(load8(codeRow(o)) ^ opponent); }) & Room[c] & inner;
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
    for (int k = 0; k < 4; ++k)
      for (std::uint64_t bits = Reached[c].w[k]; bits != 0; bits &= bits - 1) visit(c, 64 * k + std::countr_zero(bits));
  }
  return true;
}

void countUp(std::uint8_t side) {
  if (side == BlueLand)
    ++G.BlueLands;
  else
    ++G.RedLands;
}

void countDown(std::uint8_t side) {
  if (side == BlueLand)
    --G.BlueLands;
  else
    --G.RedLands;
}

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
    Room[c] = packColumn(c, [&](int o) {
      return nonZeroBytes(load8(codeRow(o)) ^ mover) & nonZeroBytes(load8(edgeRow(o)));
    }) & field;
    const Column seeds = (c == 1 || c == cols) ? Room[c] : Room[c] & edgeRows;
    Reached[c] = any(seeds) ? runsWithSeeds(seeds, Room[c], reversed(Room[c])) : Column{{0, 0, 0, 0}};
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
  fillPockets([](int, int) { ++FillCount; });
}

void zalivka(GameView& view) {
  openArea();
  // The pockets step, every pocket with an Opponent land at once, as the capture
  // fill from each seed in turn would leave them.
  const bool filled = fillPockets([&](int c, int r) { view.RepaintCell(c, r); });

  // The recolouring, of the cells whose FillMarks the fill lowered (Reached), in
  // the order of the field's scan: columns, then rows, ascending.
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t mover = Mover, opponent = Opponent;
  const bool sound = G.SoundOn == 1;
  for (int c = 2; filled && c <= cols - 1; ++c)
    for (int k = 0; k < 4; ++k)
      for (std::uint64_t bits = Reached[c].w[k]; bits != 0; bits &= bits - 1) {
        const int r = 64 * k + std::countr_zero(bits);
        if (G.Cells[c][r] == opponent)
          countDown(opponent);
        else
          --G.FreeLands;
        countUp(mover);
        G.Cells[c][r] = mover;
        if (sound) view.Beep();
        view.RepaintCell(c, r);
        auto around = [&](int nc, int nr) {
          if (G.Cells[nc][nr] == mover || FillMarks[nc][nr] != 0) view.RepaintCell(nc, nr);
        };
        if (c > 1) around(c - 1, r);
        if (r > 1) around(c, r - 1);
        if (c < cols) around(c + 1, r);
        if (r < rows) around(c, r + 1);
      }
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
