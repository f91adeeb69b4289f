#pragma once

// The floods of one land at a time. A candidate that the filter left is tried on its
// own: floods over the open area (or over its pocket) without the land, in turn a
// cell at a time, until every part it leaves is known to be enclosed or open. Of an
// open land the walls around it have told the parts: one flood each, from the cells
// beside the land in it; a part that reaches the edge of the field is open, a part
// whose flood runs dry is enclosed. Once every part is known, the land's count
// follows from the enclosed parts, which join each other at corners and through the
// pockets they touch there. In a pocket, a flood starts from each cell beside the
// land and floods that meet are one piece.
//
// The floods spend a budget of cells; when it runs out, or the lands tried so far
// show that it would, the walks cost less and take over.

#include "game/trials/Grid.h"

namespace trials {

struct Space;

struct LandFloods {
  static constexpr int MaxFloods = 8;
  // Where a cell lies (Floods.cpp): in the open area, at the edge, in a pocket.
  std::uint8_t kind[Planes];
  // serial * MaxFloods + flood, of the land whose flood took the cell; 0 (no land)
  // in the columns that no call has used yet (readyColumns).
  std::uint32_t seenBy[Planes];
  std::uint32_t serial = 0;  // of the land being tried; 0 before the first
  std::uint16_t pocketOf[Planes];  // pocket number of a pocket cell, 0 before it is numbered
  int pockets;                     // pockets numbered in this call
  Cell pocketSize[Planes], pocketEnemies[Planes];
  Cell floodCells[MaxFloods][Planes];  // each flood's cells, in the order taken
  Cell pocketQueue[Planes];
  long budget;  // cells the floods may still take before the walks cost less
  // The pockets that the enclosed parts of an open land touch: each once, with the
  // part that touched it first. A pocket's serial tells whether the land being tried
  // has touched it (0 when numbered), and where in `touched`.
  struct Touch {
    int pocket, part;
  };
  Touch touched[Planes];
  std::uint32_t touchSerial[Planes];
  int touchIndex[Planes];
};

// Tries every land left in filter.candidates (`left` of them) on its own, those of
// the open area that the walls around them tell cut nothing aside, and writes their
// counts; false when the floods would cost more than the walks: when the budget runs
// out, or when the lands tried so far show that it would. The columns are taken in
// an order spread over the field, so that the first lands tried tell what all will
// cost. With `always`, there is no budget and every land is tried.
bool tryCandidates(Space& s, int left, bool always);

}  // namespace trials
