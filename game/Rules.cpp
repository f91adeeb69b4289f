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

// The pocket fill of check2 and check3: lowers both marks of every cell of the
// 8-connected set of cells that are neither Mover's nor open, and calls visit(c, r)
// once for each.
template <class Visit>
void fillPocket(int c0, int r0, Visit&& visit) {
  EdgeMarks[c0][r0] = 0;
  FillMarks[c0][r0] = 0;
  Stack.push(c0, r0);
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
// that a column is looked at again only when its neighbour has grown.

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

Column Room[GridSize];          // the cells a flood may enter
Column RoomReversed[GridSize];  // the same, reversed
Column Reached[GridSize];       // the cells it has reached

// Spreads Reached over Room, from column to column: with `corners` a cell also reaches
// the diagonal neighbours in the next columns (the 8-neighbour fill), else only the
// cell beside it (the 4-neighbour flood). Within a column every run that a cell has
// reached is reached whole.
void spread(bool corners) {
  const int cols = G.ColCount;
  int work[GridSize];
  bool listed[GridSize] = {};
  int n = 0;
  for (int c = 1; c <= cols; ++c)
    if (any(Reached[c])) work[n++] = c, listed[c] = true;
  while (n > 0) {
    const int c = work[--n];
    listed[c] = false;
    const Column from = corners ? Reached[c] | shiftedDown(Reached[c]) | shiftedUp(Reached[c]) : Reached[c];
    for (const int next : {c - 1, c + 1}) {
      if (next < 1 || next > cols) continue;
      const Column seeds = without(from & Room[next], Reached[next]);
      if (!any(seeds)) continue;
      Reached[next] = Reached[next] | runsWithSeeds(seeds, Room[next], RoomReversed[next]);
      if (!listed[next]) work[n++] = next, listed[next] = true;
    }
  }
}

// The pockets step for Mover against Opponent, all pockets at once: every cell of a
// pocket that holds an Opponent land gets both marks lowered and is passed to
// visit(c, r), column by column, rows ascending.
template <class Visit>
void fillPockets(Visit&& visit) {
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
    RoomReversed[c] = reversed(Room[c]);
    Reached[c] = runsWithSeeds(seeds, Room[c], RoomReversed[c]);
    seeded = true;
  }
  if (!seeded) return;
  for (int c = 1; c <= cols; ++c) RoomReversed[c] = reversed(Room[c]);
  spread(true);
  for (int c = 1; c <= cols; ++c) {
    if (!any(Reached[c])) continue;
    clearRows(EdgeMarks, c, Reached[c]);
    clearRows(FillMarks, c, Reached[c]);
    for (int k = 0; k < 4; ++k)
      for (std::uint64_t bits = Reached[c].w[k]; bits != 0; bits &= bits - 1) visit(c, 64 * k + std::countr_zero(bits));
  }
}

// Calls f(r) for the rows r of column c from 2 to RowCount - 1, ascending, passing
// over quickly each eight rows for which mayHit(offset) tells that none can be hit.
template <class MayHit, class F>
void scanInner(int c, MayHit&& mayHit, F&& f) {
  const int last = G.RowCount - 1;
  int r = 2;
  for (; r + 7 <= last; r += 8)
    if (mayHit(c * GridSize + r))
      for (int k = r; k < r + 8; ++k) f(k);
  for (; r <= last; ++r) f(r);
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
    RoomReversed[c] = reversed(Room[c]);
    const Column seeds = (c == 1 || c == cols) ? Room[c] : Room[c] & edgeRows;
    Reached[c] = any(seeds) ? runsWithSeeds(seeds, Room[c], RoomReversed[c]) : Column{{0, 0, 0, 0}};
  }
  spread(false);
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
  fillPockets([&](int c, int r) { view.RepaintCell(c, r); });

  const int cols = G.ColCount, rows = G.RowCount;
  auto mayHit = [](int o) { return zeroBytes(load8(fillRow(o))) != 0; };
  for (int c = 2; c <= cols - 1; ++c)
    scanInner(c, mayHit, [&](int r) {
      if (FillMarks[c][r] != 0) return;
      if (G.Cells[c][r] == Opponent)
        countDown(Opponent);
      else
        --G.FreeLands;
      countUp(Mover);
      G.Cells[c][r] = Mover;
      if (G.SoundOn == 1) view.Beep();
      view.RepaintCell(c, r);
      auto around = [&](int nc, int nr) {
        if (G.Cells[nc][nr] == Mover || FillMarks[nc][nr] != 0) view.RepaintCell(nc, nr);
      };
      if (c > 1) around(c - 1, r);
      if (r > 1) around(c, r - 1);
      if (c < cols) around(c + 1, r);
      if (r < rows) around(c, r + 1);
    });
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
