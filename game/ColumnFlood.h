#pragma once

// A flood over a plane of cells, a column at a time, as the moves and the
// computer's trials use it.
//
// Within a column, the runs of cells that the flood may enter are filled from their
// seeds in a few word operations; between columns the flood spreads through a work
// list of columns, so that a column is looked at again only when its neighbour has
// grown. A field whose corridors run across is flooded turned over its diagonal, a
// row to a line; where the corridors wind, so that the flood would cross the lines
// again and again a few cells at a time, it goes on land by land, so that no shape
// costs more than a flood land by land.

#include <cstdint>

#include "game/Columns.h"

namespace columns {

// What a flood works in. One per caller, so that floods of different callers never
// share it.
struct FloodSpace {
  Plane across;          // the room with a line per row (bit c: column c)
  Plane reachedAcross;   // what is reached, the same way
  Plane reversedRoom;    // the lines of the room reversed
  std::uint16_t stack[GridSize * GridSize];  // cells (column * 256 + row) to go on from
};

// Floods `room` from the cells already in `reached` (which lie in room): every cell
// of room joined to them in steps left, right, up or down (and, with `corners`, also
// diagonal steps) over cells of room ends up in reached. Columns 1..cols and rows
// 1..rows of the planes are used; room must hold nothing outside them, and the
// columns of reached outside them are cleared.
void flood(FloodSpace& space, Plane& room, Plane& reached, int cols, int rows, bool corners);
// The same, unless the corridors wind so that the flood would go on land by land:
// then it stops early and returns false, with reached incomplete.
bool floodUnlessWinding(FloodSpace& space, Plane& room, Plane& reached, int cols, int rows, bool corners);

}  // namespace columns
