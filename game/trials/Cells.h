#pragma once

// The cell classes: what each cell of the field is for the mover, as flags a byte a
// cell (a land that is not the mover's, an enemy's land, a land tried) and as planes
// a column at a time. A free land is tried when the 3 x 3 block around it holds two
// of the mover's lands. Every later phase reads them.

#include "game/trials/Grid.h"
#include "game/trials/Vectors.h"

namespace trials {

struct CellClasses {
  std::uint8_t flags[Planes];  // Land, Enemy, Tried
  // The same a column at a time, bit r for row r: the lands that are not the
  // mover's, those of the opponent, and the lands tried.
  Plane land, enemy, tried;
  // The mover's lands in each cell and the two beside it in its column, for the
  // columns before, at and after the one classified (by column % 3): eight rows a
  // word, or sixteen a vector.
  std::uint64_t inColumn8[3][GridSize / 8];
#if ORV_SSE2
  __m128i inColumn16[3][GridSize / 16];
#endif
};

// What the field holds for the mover.
struct Census {
  bool tried = false;  // a land to try
  bool enemy = false;  // a land of the opponent
};

// Classifies the cells of the field for `mover` (1 or 2), columns 0..cols + 1 (the
// ring's flags are 0).
Census classify(CellClasses& cells, const Field& field, std::uint8_t mover);

}  // namespace trials
