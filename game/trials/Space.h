#pragma once

// The work space of the trial counts: everything a call finds on its way, in one
// place that the search owns (a TrialSpace, game/SearchTrials.h). Nothing of it lives
// beyond the space, so that two searches with spaces of their own, on any threads,
// never meet. A call reads only what it, or an earlier phase of it, has written,
// but for the two parts that carry over from call to call: the pockets' touch masks
// (walks.pocketMask, zero between two uses) and the floods' stamps (floods.seenBy,
// which only grow). Both are made ready a column at a time, as the first call that
// uses a column comes (readyColumns), so that a new space costs nothing to clear.

#include "game/SearchTrials.h"
#include "game/trials/Cells.h"
#include "game/trials/Filter.h"
#include "game/trials/Floods.h"
#include "game/trials/Grid.h"
#include "game/trials/Turned.h"
#include "game/trials/Walks.h"
#include "game/trials/Walls.h"

namespace trials {

struct Space {
  TrialStrategy strategy;  // as the field asks, unless a test forces a way
  Field field;             // of the call under way
  int base = 0;            // the count with nothing taken
  bool triedKnown = false;  // whether cells.tried holds the lands tried by the last call
  int readyColumns = 0;     // columns 0 .. readyColumns - 1 of the parts carried over are ready
  std::uint16_t trial[Planes];  // the counts, column * 256 + row
  CellClasses cells;
  Filter filter;
  Walls walls;
  LandFloods floods;
  Walks walks;
#if ORV_SSE2
  Turned turned;
#endif
};

}  // namespace trials
