#pragma once

// Whole columns of the field at once, for the floods of a move and the trials of
// the computer's search.
//
// A column is held as 256 bits, bit r for row r, so that the runs of a column (cells
// one below the other) are filled from their seeds in a few word operations. A
// plane is a column per grid column. The byte grids of the game (the cells, the
// marks) are read and written eight rows at a time.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "game/GameRecord.h"

namespace columns {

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
// 1 in each byte of v that equals b, else 0.
inline std::uint64_t bytesEqual(std::uint64_t v, std::uint8_t b) { return zeroBytes(v ^ (b * Ones)) >> 7; }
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
inline constexpr ByteSpread Spread;

// ---- A column as 256 bits ----

struct Column {
  std::uint64_t w[4];
};
constexpr Column NoRows{{0, 0, 0, 0}};

inline Column operator&(Column a, Column b) { return {{a.w[0] & b.w[0], a.w[1] & b.w[1], a.w[2] & b.w[2], a.w[3] & b.w[3]}}; }
inline Column operator|(Column a, Column b) { return {{a.w[0] | b.w[0], a.w[1] | b.w[1], a.w[2] | b.w[2], a.w[3] | b.w[3]}}; }
inline Column operator^(Column a, Column b) { return {{a.w[0] ^ b.w[0], a.w[1] ^ b.w[1], a.w[2] ^ b.w[2], a.w[3] ^ b.w[3]}}; }
inline Column without(Column a, Column b) { return {{a.w[0] & ~b.w[0], a.w[1] & ~b.w[1], a.w[2] & ~b.w[2], a.w[3] & ~b.w[3]}}; }
inline bool any(Column a) { return (a.w[0] | a.w[1] | a.w[2] | a.w[3]) != 0; }
inline bool operator==(Column a, Column b) { return !any(a ^ b); }
inline bool has(const Column& a, int r) { return (a.w[r >> 6] >> (r & 63) & 1) != 0; }
inline void set(Column& a, int r) { a.w[r >> 6] |= std::uint64_t(1) << (r & 63); }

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

// Row r moves to r + 1 (shiftedDown), to r - 1 (shiftedUp).
inline Column shiftedDown(Column a) {
  return {{a.w[0] << 1, (a.w[1] << 1) | (a.w[0] >> 63), (a.w[2] << 1) | (a.w[1] >> 63), (a.w[3] << 1) | (a.w[2] >> 63)}};
}
inline Column shiftedUp(Column a) {
  return {{(a.w[0] >> 1) | (a.w[1] << 63), (a.w[1] >> 1) | (a.w[2] << 63), (a.w[2] >> 1) | (a.w[3] << 63), a.w[3] >> 1}};
}

// The cells of the runs of `room` from each seed toward the higher rows: adding the
// seeds carries from the lowest seed of a run through to its end. The seeds must lie
// within room.
inline Column fillTowardHigherRows(Column seeds, Column room) { return ((plus(room, seeds) ^ room) | seeds) & room; }

// The whole runs of `room` that hold a seed; `roomReversed` is room reversed.
inline Column runsWithSeeds(Column seeds, Column room, Column roomReversed) {
  return fillTowardHigherRows(seeds, room) | reversed(fillTowardHigherRows(reversed(seeds), roomReversed));
}

// Rows first..last of a column.
inline Column rowSpan(int first, int last) {
  Column m = NoRows;
  for (int k = 0; k < 4; ++k) {
    const int lo = std::max(first, 64 * k) - 64 * k, hi = std::min(last, 64 * k + 63) - 64 * k;
    if (lo <= hi) m.w[k] = (~std::uint64_t(0) >> (63 - (hi - lo))) << lo;
  }
  return m;
}

inline int popcount64(std::uint64_t x) {  // the processor's own count is not in the baseline
  x -= (x >> 1) & 0x5555555555555555ULL;
  x = (x & 0x3333333333333333ULL) + ((x >> 2) & 0x3333333333333333ULL);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
  return int((x * 0x0101010101010101ULL) >> 56);
}
inline int popcount(const Column& a) { return popcount64(a.w[0]) + popcount64(a.w[1]) + popcount64(a.w[2]) + popcount64(a.w[3]); }

// Calls visit(r) for every row set in a, ascending.
template <class Visit>
void forRows(const Column& a, Visit&& visit) {
  for (int k = 0; k < 4; ++k)
    for (std::uint64_t bits = a.w[k]; bits != 0; bits &= bits - 1) visit(64 * k + std::countr_zero(bits));
}

// ---- Byte grids and columns ----

using ByteGrid = std::uint8_t[GridSize][GridSize];

// The column of cells for which test(p), given eight bytes of the column c of a
// grid at p (rows 8k..8k + 7), sets the high bit of the byte of a row, among rows
// 0..rows + 1 (the caller masks off the ring). The test reads whichever grids it
// needs at the same offset, p - &grid[0][0].
template <class Test>
Column packColumn(int c, int rows, Test&& test) {
  Column col = NoRows;
  const int chunks = (rows + 2 + 7) / 8;
  for (int k = 0; k < chunks; ++k) col.w[k >> 3] |= gather(test(c * GridSize + 8 * k)) << (8 * (k & 7));
  return col;
}

// Eight bytes of a grid at an offset c * 256 + r of packColumn.
inline std::uint64_t at8(const ByteGrid& grid, int offset) { return load8(&grid[offset >> 8][offset & 0xFF]); }

// Sets to 0 the bytes of a grid column at the rows set in `rows`.
inline void clearRows(ByteGrid& grid, int c, Column rows) {
  for (int k = 0; k < 4; ++k)
    for (std::uint64_t bits = rows.w[k]; bits != 0;) {
      const int byte = std::countr_zero(bits) >> 3;
      std::uint8_t* p = &grid[c][64 * k + 8 * byte];
      store8(p, load8(p) & ~Spread.of[(bits >> (8 * byte)) & 0xFF]);
      bits &= ~(std::uint64_t(0xFF) << (8 * byte));
    }
}

// Sets to `value` the bytes of a grid column at the rows set in `rows`.
inline void setRows(ByteGrid& grid, int c, Column rows, std::uint8_t value) {
  const std::uint64_t v = value * Ones;
  for (int k = 0; k < 4; ++k)
    for (std::uint64_t bits = rows.w[k]; bits != 0;) {
      const int byte = std::countr_zero(bits) >> 3;
      std::uint8_t* p = &grid[c][64 * k + 8 * byte];
      const std::uint64_t m = Spread.of[(bits >> (8 * byte)) & 0xFF];
      store8(p, (load8(p) & ~m) | (v & m));
      bits &= ~(std::uint64_t(0xFF) << (8 * byte));
    }
}

// ---- Planes ----

using Plane = Column[GridSize];

// b[j] bit k = a[k] bit j, for a 64 x 64 block of bits.
inline void transpose64(std::uint64_t (&a)[64]) {
  std::uint64_t m = 0x00000000FFFFFFFFULL;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j)
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const std::uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k] ^= t << j;
      a[k | j] ^= t;
    }
}

// The plane turned over its diagonal: to[j] bit i = from[i] bit j.
inline void transpose(const Plane& from, Plane& to) {
  std::uint64_t block[64];
  for (int I = 0; I < 4; ++I)
    for (int J = 0; J < 4; ++J) {
      for (int k = 0; k < 64; ++k) block[k] = from[64 * I + k].w[J];
      transpose64(block);
      for (int k = 0; k < 64; ++k) to[64 * J + k].w[I] = block[k];
    }
}

// The runs of lines 1..lines of a plane.
inline int runsOf(const Plane& plane, int lines) {
  int n = 0;
  for (int i = 1; i <= lines; ++i) n += popcount(without(plane[i], shiftedDown(plane[i])));
  return n;
}

}  // namespace columns
