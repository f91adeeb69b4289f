#include "game/Search.h"

#include "game/GameRecord.h"

// Temporary: the first free land in scan order, until the real search lands.
void poisk() {
  auto& G = GameRecord;
  for (int c = 1; c <= G.ColCount; ++c)
    for (int r = 1; r <= G.RowCount; ++r)
      if (G.Cells[c][r] == FreeLand) {
        BestCol = std::uint8_t(c);
        BestRow = std::uint8_t(r);
        G.BlueToMove ^= 1;
        return;
      }
}
