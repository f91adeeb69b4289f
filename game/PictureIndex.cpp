/*
 * Chooses a land's picture from its fill mark first, then its code, then its four side neighbours.
 */
#include "game/PictureIndex.h"

#include "game/GameRecord.h"

int PictureIndex(int c, int r) {
  if (FillMarks[c][r] == 0) return 33;
  const std::uint8_t v = GameRecord.Cells[c][r];
  if (v == FreeLand) return 32;
  int index = v == BlueLand ? 0 : 16;
  auto wall = [v](int nc, int nr) { return GameRecord.Cells[nc][nr] != v || FillMarks[nc][nr] == 0; };
  // A red land walled left and below gives 16 + 1 + 8 = 25.
  if (wall(c - 1, r)) index += 1;
  if (wall(c, r - 1)) index += 2;
  if (wall(c + 1, r)) index += 4;
  if (wall(c, r + 1)) index += 8;
  return index;
}
