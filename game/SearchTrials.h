#pragma once

// The trial counts of the computer's search, for every land it tries at once.
//
// The search tries, for one side (the mover), every free land that touches at least
// two of the mover's lands, corners included. A trial's count is what the capture
// fill would give the mover right after it took that land: the lands of every pocket
// on the field that holds a land of the other side. Trying the lands one by one
// costs one flood of the field each; trialCounts finds every count in a few walks of
// the field instead, with the same results.
//
// How. The lands that are not the mover's, with the edge of the field as one more
// node, form a graph of side steps; the open area is the part joined to the edge.
// Taking a land changes that graph only by removing the land:
//  - a land inside a pocket splits at most its own pocket, into the pieces that its
//    removal from the pocket's corner-step graph leaves: a depth-first walk of each
//    pocket gives those pieces as the subtrees below the land whose low-link does not
//    reach above it, plus the rest of the pocket;
//  - a land of the open area encloses the subtrees below it, in the walk of the open
//    area from the edge, whose low-link does not reach above it. Those parts join,
//    corner to corner, each other and the pockets that they touch. What each subtree
//    touches is summed over the walk (each pocket counted once per subtree, by the
//    usual trick of taking it back at the lowest common ancestor of two successive
//    touches); which parts join is recorded at the ancestor where two of them meet.
// The walks use no recursion and no memory beyond fixed planes of the cell grid.

#include <cstdint>

struct TGameRecord;

// The count of a cell that is not tried.
constexpr std::uint16_t NoTrial = 0xFFFF;

// Finds the trial counts for `mover` (1 or 2, the other side being the opponent) on
// the field of GameRecord. Returns them indexed column * 256 + row: the count for
// every land tried, NoTrial for every other cell of the field and its ring. The
// array stays valid until the next call. Reads only Cells, ColCount and RowCount;
// writes none of the game's data, the marks included. A field larger than 254 x 254,
// whose ring would lie outside the grid, gets no trials.
const std::uint16_t* trialCounts(std::uint8_t mover);

// The same for the field of `position`, a record apart from the game in progress.
// One call at a time: the counts of every call share one array and one work space.
const std::uint16_t* trialCounts(const TGameRecord& position, std::uint8_t mover);

// The land with the highest count of the last call: the first in scan order (columns,
// then rows, ascending) among those with that count. With no count above 0, col and
// row stay 0; tried tells whether any land was tried.
struct BestTrial {
  bool tried = false;
  std::uint16_t count = 0;
  int col = 0, row = 0;
};
BestTrial bestTrial();
