/*
 * Turns cells and counts over the diagonal in 16-byte blocks, so that a field whose corridors run
 * along the rows can be tried along its columns. runsAcross samples the field to choose, turnCells
 * fills the turned record before the trials, and turnBack then restores the results in the work
 * space.
 */
#include "game/trials/Turned.h"

#if ORV_SSE2

#include <algorithm>
#include <iterator>

#include "game/trials/Space.h"

namespace trials {

namespace {

// Four rounds of interleaving rows k and k + n / 2 turn n rows of n lanes over
// their diagonal (16 bytes, or 8 counts).
template <class Lo, class Hi, int n>
void turnBlock(__m128i (&x)[n], Lo lo, Hi hi) {
  // A round rotates the joint index (row, lane) left by one bit, so log2 n rounds swap the two.
  // With n = 8, row 4 lane 0 goes to row 0 lane 1, then lane 2, then lane 4.
  for (int round = 1; round < n; round *= 2) {
    __m128i y[n];
    for (int k = 0; k < n / 2; ++k) {
      y[2 * k] = lo(x[k], x[k + n / 2]);
      y[2 * k + 1] = hi(x[k], x[k + n / 2]);
    }
    std::copy(std::begin(y), std::end(y), std::begin(x));
  }
}

// The first n x n counts (n a multiple of 8) turned over the diagonal, in place.
void turnCounts(std::uint16_t* trial, int n) {
  const auto at = [trial](int c, int r) { return reinterpret_cast<__m128i*>(&trial[c * GridSize + r]); };
  const auto lo = [](__m128i a, __m128i b) { return _mm_unpacklo_epi16(a, b); };
  const auto hi = [](__m128i a, __m128i b) { return _mm_unpackhi_epi16(a, b); };
  for (int i = 0; i < n; i += 8)
    for (int j = i; j < n; j += 8) {
      __m128i a[8], b[8];
      // Both blocks are loaded before either is stored, as each lands in the other's place; on the
      // diagonal they are the same block.
      for (int k = 0; k < 8; ++k) a[k] = _mm_loadu_si128(at(i + k, j)), b[k] = _mm_loadu_si128(at(j + k, i));
      turnBlock(a, lo, hi);
      turnBlock(b, lo, hi);
      for (int k = 0; k < 8; ++k) _mm_storeu_si128(at(j + k, i), a[k]), _mm_storeu_si128(at(i + k, j), b[k]);
    }
}

}  // namespace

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
    // The product's top byte sums the eight byte counts: at most 8 * 31 = 248, so it cannot
    // overflow.
    along += long((down * Ones) >> 56);
    across += long((side * Ones) >> 56);
  }
  return across > 2 * along;
}

void turnCells(const TGameRecord& from, TGameRecord& to) {
  to.ColCount = from.RowCount;
  to.RowCount = from.ColCount;
  // Whole blocks reach past the ring: 34 columns are taken as 48. `to` must be another record,
  // since blocks are written before later ones are read.
  for (int c = 0; c < from.ColCount + 2; c += 16)
    for (int r = 0; r < from.RowCount + 2; r += 16) {
      __m128i x[16];
      for (int k = 0; k < 16; ++k) x[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&from.Cells[c + k][r]));
      turnBlock(x, [](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, [](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); });
      for (int k = 0; k < 16; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(&to.Cells[r + k][c]), x[k]);
    }
}

void turnBack(Space& s, const TGameRecord& position) {
  s.field = {&position, position.ColCount, position.RowCount};
  // Blocks swap in pairs, so the longer side sets the square: 40 x 33 needs 42, rounded up to 48.
  turnCounts(s.trial, (std::max(s.field.cols, s.field.rows) + 2 + 7) / 8 * 8);
  transpose(s.cells.tried, s.turned.tried);
  std::copy(std::begin(s.turned.tried), std::end(s.turned.tried), std::begin(s.cells.tried));
}

}  // namespace trials

#endif
