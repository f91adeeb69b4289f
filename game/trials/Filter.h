#pragma once

// The filter of lands that cut nothing. Before any walk, the open area and the
// pockets holding an enemy are flooded a column at a time (their lands give the
// count with nothing taken), and the lands that cut nothing are found from their
// neighbourhoods, all lands together, and given that count. The lands left, the
// candidates, are looked at one at a time (Floods.h).

#include "game/ColumnFlood.h"
#include "game/trials/Grid.h"

namespace trials {

struct Space;

struct Filter {
  columns::FloodSpace flood;
  Plane open;         // the open area
  Plane pocket;       // the lands in pockets
  Plane enemyPocket;  // ... in pockets holding an enemy
  Plane passable;     // the open area and everything beyond the edge
  bool openKnown;     // whether `open` holds the whole open area
  Plane candidates;   // the lands that need a look of their own
  long lands;         // of the field that are not the mover's
  // Scratch of the floods and of the neighbourhoods.
  Plane room, openAlone, outside, pocketAlone;
};

// The open area into filter.open, flooded by columns from the edge; `whole`: even
// where the corridors wind. Returns whether it is whole (filter.openKnown).
bool floodOpenArea(Space& s, bool whole);

// Floods the open area, the pockets, and those holding an enemy (s.base, the count
// with nothing taken); writes the counts of the lands that cut nothing and leaves the
// others in filter.candidates. Returns how many are left, or -1 when the open area
// winds (corridors, where nearly every land cuts something off: filter.open is then
// not whole) or too many lands are left: the walks then do all. With `always`, the
// open area is flooded whole however it winds, and the lands left are never too
// many.
int countLandsCuttingNothing(Space& s, bool always);

}  // namespace trials
