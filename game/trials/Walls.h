#pragma once

// The walls around the open area and their rings. The cells of the field outside
// the open area (the mover's lands and the pockets) are the walls; two walls
// touching at a side or a corner are one wall. An open land that the filter leaves
// in doubt cuts something off exactly when two of the groups of walls around it
// belong to one wall: with the land they close a loop, and the open cell beside it
// between those groups lies inside. The walls are found a run of a column at a time,
// runs that touch joined with union-find.
//
// Around the ring of eight cells of a land, groups of walls (a corner between two
// walls joins them) alternate with gaps of passable cells. Two groups that belong
// to one wall close a loop through the land and part the gaps on one side of it from
// those on the other; gaps that no such loop parts lie in one part.

#include "game/trials/Grid.h"

namespace trials {

struct Space;

struct Walls {
  std::uint16_t runOf[Planes];      // the run of a wall cell
  std::uint16_t runParent[Planes];  // union-find over the runs (run 0 is unused)
  // An open land that cuts something off: the part of the cell at each side step
  // from it, three bits a part plus one (0 for a wall), and above them that of the
  // gap holding the cells beyond the edge (0 when none does): edge, up, down, left,
  // right from the highest bits down.
  std::uint16_t partsAround[Planes];
};

// Labels the walls: the cells of the field that are not filter.passable.
void labelWalls(Space& s);

// Whether open land u, a candidate, cuts something off by the walls around it
// (labelled first); if it does, walls.partsAround[u] tells the parts around it.
bool cutsByWalls(Space& s, Cell u);

}  // namespace trials
