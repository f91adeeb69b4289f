#pragma once

// The walks with low-links: every count at once from depth-first walks of the field.
// The lands that are not the mover's, with the edge of the field as one more node,
// form a graph of side steps; the open area is the part joined to the edge. Taking a
// land changes that graph only by removing the land:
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
// The walks use no recursion and no memory beyond the work space's planes.

#include "game/trials/Grid.h"

namespace trials {

struct Space;

// What a walk keeps of a land, one record per cell of the grid. A walk reads only
// records it has written in the same pass.
struct Node {
  Cell pre;      // visiting order (the edge is 0)
  Cell low;      // lowest visiting order one back step from the subtree reaches
  Cell size;     // lands of the subtree
  Cell enemies;  // opponent's lands of the subtree
  // Open land: lands of the pockets that the subtree touches at a corner, each
  // pocket once, over all pockets / over those holding an enemy. Sums of the walk,
  // taken modulo 2^16; the sums of whole subtrees are true counts.
  // Pocket land: lands and enemies of the pieces that taking it cuts off.
  Cell sumAll;
  Cell sumEnemy;
  // Open land: the union-find toward the deepest land of the current path above it
  // (that is, toward the lowest common ancestor with the land being visited).
  // Pocket land: the first land of its pocket, which names the pocket.
  Cell up;
  // Low nibble: step to the parent (NoStep at a root). High nibble: the next step to
  // try (pocket walk; the open area's walk keeps its steps to try on its path).
  std::uint8_t dirs;
  std::uint8_t links;  // open land tried: pairs of its children that meet at a corner
};
static_assert(sizeof(Node) == 16);

// The path of the open area's walk, from the root: each land with the side steps it
// has still to try. Kept apart from the lands' records so that the walk's next step
// never waits for a record to load.
struct PathStep {
  Cell v;
  std::uint8_t sides;
};

struct Walks {
  Node node[Planes];
  std::uint8_t state[Planes];  // where the walks have been
  // Pocket (at its first land): the last open land seen touching it. Before the open
  // area is walked, a pocket land keeps here the lands of the pieces holding an enemy
  // that taking it cuts off (its cut score).
  Cell pocketLast[Planes];
  // Pocket (at its first land): the children of one open land that touch it; zero
  // between two uses.
  std::uint8_t pocketMask[Planes];
  // Open land tried: the pockets seen touching two of its children, as a list. One
  // record per pair of successive touches of a pocket, at most one per corner between
  // an open land and a pocket land: fewer than 2 * 253 * 253.
  static constexpr std::uint32_t NoRecord = 0xFFFFFFFF;
  static constexpr int RecordCap = 2 * Planes;
  std::uint32_t recHead[Planes];
  std::uint32_t recNext[RecordCap];
  Cell recPocket[RecordCap];
  std::uint8_t recSteps[RecordCap];  // the two children: steps from the tried land
  std::uint32_t recCount;
  // Per cell of the field, one bit per side step (up, down, left, right) to a land
  // that is not the mover's, and above them one bit per corner step (the steps 4 to
  // 7) to such a land that passes between two of the mover's lands.
  std::uint8_t landSides[Planes];
  // Open land: one bit per side step to a child whose subtree taking the land cuts
  // off.
  std::uint8_t cutSides[Planes];
  // Lands unseen at the corners of open lands as they were walked, at most four each.
  Cell doubt[4 * Planes];
  int doubts;
  PathStep path[Planes];
  Cell order;  // last visiting order given
};

// Clears where the walks have been, over the columns of the field and its ring.
void forgetWalks(Space& s);

// The pockets walked first, then the open area, which then sees the pockets it
// touches; filter.open must hold the whole open area. Every count of a land tried,
// and s.base.
void walkPocketsThenOpen(Space& s);

// Where the flood by columns gave up (winding corridors), the open area's walk finds
// the open area itself, before the pockets are known. That holds when no land it
// walks touches a pocket at a corner (the lands it left unseen at its corners were
// all walked later): the pockets are walked after it, and the count with nothing
// taken is added to its counts then. False when it touched a pocket: none of its
// counts hold then, and the walks start again, the pockets first.
bool walkOpenThenPockets(Space& s);

}  // namespace trials
