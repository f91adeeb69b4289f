#pragma once

// The field turned over its diagonal. The walks step up and down first, along the
// columns, which lie together in memory; where the corridors run along the rows,
// nearly every step goes to another column. Such a field is tried turned over its
// diagonal, which changes no count (the capture knows no direction), and the counts
// and the lands tried are turned back. It takes the processor's vectors (SSE2);
// elsewhere every field is tried as it is.

#include "game/trials/Grid.h"
#include "game/trials/Vectors.h"

namespace trials {

struct Space;

#if ORV_SSE2
struct Turned {
  TGameRecord position;  // the field being tried, turned over
  Plane tried;           // scratch of the lands tried, turned back
};

// Whether the lands that are not the mover's lie beside each other along the rows
// more than twice as often as along the columns, in every ninth column (odd and even
// ones in turn, as shapes of period two would mislead). Fields of 32 x 32 or more.
bool runsAcross(const TGameRecord& position, std::uint8_t mover);

// The cells of `from` and its ring, turned over the diagonal into `to`.
void turnCells(const TGameRecord& from, TGameRecord& to);

// After the trials of the field turned over: the counts (s.trial) and the lands
// tried (cells.tried) turned back, and the call's field `position` again.
void turnBack(Space& s, const TGameRecord& position);
#endif

}  // namespace trials
