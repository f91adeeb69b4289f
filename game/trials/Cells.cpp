/*
 * Sorts the cells of a field into three classes for one mover: cells the mover does not hold,
 * enemy cells, and free cells with at least two of the mover's lands around them. Each class is
 * written twice, as flag bits in a byte per cell and as a bit plane per column, with row r at bit
 * r & 63 of word r >> 6. Both forms are cleared, then filled sixteen rows at a time, or eight at a
 * time and the rest singly.
 */
#include "game/trials/Cells.h"

#include <algorithm>
#include <cstring>

namespace trials {

namespace {

#if ORV_SSE2
// Sixteen rows at a time, for fields of 16 rows or more: the last sixteen of a column
// end at its last row, doing some of the rows before again.
Census classifyBy16(CellClasses& cc, const Field& f, std::uint8_t mover) {
  const std::uint8_t opponent = otherSide(mover);
  const auto& cells = f.position->Cells;
  const int rows = f.rows;
  const int blocks = (rows + 15) / 16;
  // The start depends on k and the row count alone, so block k covers the same rows in every
  // column and neighbouring columns' counts can be added. With 20 rows the blocks start at rows 1
  // and 5; rows 5 to 16 are done twice, harmlessly, since the flags are stored alike and the
  // planes are ORed.
  const auto start = [&](int k) { return std::min(1 + 16 * k, rows - 15); };
  const __m128i moverBytes = _mm_set1_epi8(char(mover)), opponentBytes = _mm_set1_epi8(char(opponent));
  const __m128i freeBytes = _mm_set1_epi8(char(FreeLand)), one = _mm_set1_epi8(1);
  auto& inColumn = cc.inColumn16;
  const auto countColumn = [&](int c) {
    for (int k = 0; k < blocks; ++k) {
      const int r = start(k);
      __m128i n = _mm_setzero_si128();
      // Equal bytes compare as 0xFF, which is -1, so subtracting adds one: each byte ends between
      // 0 and 3.
      for (int dr = -1; dr <= 1; ++dr)
        n = _mm_sub_epi8(n, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[c][r + dr])), moverBytes));
      inColumn[c % 3][k] = n;
    }
  };
  unsigned tried = 0, enemy = 0;
  countColumn(0);
  countColumn(1);
  for (int c = 1; c <= f.cols; ++c) {
    // Column c + 1 overwrites the slot of column c - 2, which is no longer needed, so three slots
    // serve the whole field.
    countColumn(c + 1);
    for (int k = 0; k < blocks; ++k) {
      const int r = start(k);
      const __m128i around = _mm_add_epi8(_mm_add_epi8(inColumn[(c + 2) % 3][k], inColumn[c % 3][k]), inColumn[(c + 1) % 3][k]);
      const __m128i code = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&cells[c][r]));
      const __m128i mine = _mm_cmpeq_epi8(code, moverBytes);
      const __m128i enemies = _mm_cmpeq_epi8(code, opponentBytes);
      // The sum includes the cell itself, which adds nothing here because only a free cell passes.
      const __m128i tries = _mm_and_si128(_mm_cmpeq_epi8(code, freeBytes), _mm_cmpgt_epi8(around, one));
      const __m128i flags = _mm_or_si128(_mm_andnot_si128(mine, _mm_set1_epi8(Land)),
                                         _mm_or_si128(_mm_and_si128(enemies, _mm_set1_epi8(Enemy)), _mm_and_si128(tries, _mm_set1_epi8(Tried))));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&cc.flags[c * GridSize + r]), flags);
      const unsigned land = ~unsigned(_mm_movemask_epi8(mine)) & 0xFFFF, enemyRows = unsigned(_mm_movemask_epi8(enemies)),
                     triedRows = unsigned(_mm_movemask_epi8(tries));
      tried |= triedRows;
      enemy |= enemyRows;
      const int word = r >> 6, shift = r & 63;  // the sixteen rows may reach into the next word
      const auto put = [&](Column& plane, std::uint64_t bits) {
        plane.w[word] |= bits << shift;
        // At r = 49 the last bit is row 64, and the shift by 15 brings it to bit 0 of the next
        // word. The test also rules out a shift by 64, which is undefined, when shift is 0.
        if (shift > 48 && word < 3) plane.w[word + 1] |= bits >> (64 - shift);
      };
      put(cc.land[c], land);
      put(cc.enemy[c], enemyRows);
      put(cc.tried[c], triedRows);
    }
  }
  return {tried != 0, enemy != 0};
}
#endif

}  // namespace

// Reads one cell beyond the field on every side, so columns 0 and cols + 1 and rows 0 and rows + 1
// must exist in Cells.
Census classify(CellClasses& cc, const Field& f, std::uint8_t mover) {
  const int cols = f.cols, rows = f.rows;
  std::memset(cc.flags, 0, std::size_t(cols + 2) * GridSize);
  // The planes are only ORed into below, so they are emptied over the whole grid; otherwise bits
  // of an earlier, larger field would stay.
  for (int c = 0; c < GridSize; ++c) cc.land[c] = cc.enemy[c] = cc.tried[c] = NoRows;
#if ORV_SSE2
  if (rows >= 16) return classifyBy16(cc, f, mover);
#endif
  Census census;
  const std::uint8_t opponent = otherSide(mover);
  const auto& cells = f.position->Cells;
  std::uint64_t tried = 0, enemy = 0;
  auto& inColumn = cc.inColumn8;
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
      // Adding 126 sets a byte's top bit from 2 on: 1 gives 127, 2 gives 128, and 9 gives 135, so
      // nothing carries into the next byte.
      const std::uint64_t twoOrMore = ((around + 0x7E7E7E7E7E7E7E7EULL) >> 7) & Ones;  // sums are at most 9
      const std::uint64_t tries = bytesEqual(code, FreeLand) & twoOrMore;
      // Each byte is 0 or 1, so multiplying puts the flag's value in just the bytes that match.
      const std::uint64_t flags = land * Land | enemies * Enemy | tries * Tried;
      std::memcpy(&cc.flags[col + r], &flags, sizeof flags);
      tried |= tries;
      enemy |= enemies;
      const int word = r >> 6, shift = r & 63;  // the eight rows may reach into the next word
      const auto put = [&](Column& plane, std::uint64_t bytes) {
        const std::uint64_t bits = gather(bytes << 7);
        plane.w[word] |= bits << shift;
        if (shift > 56 && word < 3) plane.w[word + 1] |= bits >> (64 - shift);
      };
      put(cc.land[c], land);
      put(cc.enemy[c], enemies);
      put(cc.tried[c], tries);
    }
    // Takes the rows left after the blocks of eight: with 13 rows, rows 9 to 13.
    for (; r <= rows; ++r) {
      const std::uint8_t code = cells[c][r];
      int around = 0;
      for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) around += cells[c + dc][r + dr] == mover;
      const std::uint8_t flags = std::uint8_t((code != mover ? Land : 0) | (code == opponent ? Enemy : 0) |
                                              (code == FreeLand && around >= 2 ? Tried : 0));
      cc.flags[col + r] = flags;
      tried |= flags & Tried;
      enemy |= flags & Enemy;
      if (flags & Land) set(cc.land[c], r);
      if (flags & Enemy) set(cc.enemy[c], r);
      if (flags & Tried) set(cc.tried[c], r);
    }
  }
  census.tried = tried != 0;
  census.enemy = enemy != 0;
  return census;
}

}  // namespace trials
