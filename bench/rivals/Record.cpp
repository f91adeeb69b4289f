/*
 * Translates positions both ways between the rivals' flat-indexed board and the game's
 * column-by-row record, so that a level can be asked about a position the rivals hold.
 */
#include "bench/rivals/Record.h"

#include <cstring>

namespace rivals {

void toRecord(const Board& b, TGameRecord& rec) {
  rec.ColCount = std::uint8_t(b.cols());
  rec.RowCount = std::uint8_t(b.rows());
  rec.GameType = 1;
  rec.BlueToMove = b.toMove() == Blue ? 1 : 0;
  // The border at 0 and at count + 1 is copied too, while fromRecord reads back only the playable
  // lands.
  for (int c = 0; c <= b.cols() + 1; ++c)
    for (int r = 0; r <= b.rows() + 1; ++r) rec.Cells[c][r] = b.cell(b.at(c, r));
  rec.BlueLands = std::uint16_t(b.lands(Blue));
  rec.RedLands = std::uint16_t(b.lands(Red));
  rec.FreeLands = std::uint16_t(b.freeLands());
}

Board fromRecord(const TGameRecord& rec) {
  Board b(rec.ColCount, rec.RowCount);
  for (int c = 1; c <= rec.ColCount; ++c)
    for (int r = 1; r <= rec.RowCount; ++r) b.put(b.at(c, r), rec.Cells[c][r]);
  b.setToMove(rec.BlueToMove ? Blue : Red);
  b.settle();
  return b;
}

}  // namespace rivals
