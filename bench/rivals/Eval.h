#pragma once

// What the rivals know about a position: the captures each side has, and how a
// position stands for one side in lands.
//
// A land is worth one. Free lands that a side has walled in count as its own (the
// other side's move into them is taken back with the whole pocket by the side's next
// move). The open free lands go, for a share, to the side whose lands are nearer.
// The side to move may take its best capture; the side that waits keeps a part of
// its best one (the other side can stop only one threat a move).

#include <vector>

#include "bench/rivals/Board.h"

namespace rivals {

// A land that takes something for a side or walls in free lands, and what that is
// worth to the side: lands gained from the open field or from the enemy, the enemy's
// lands and walled-in free lands lost (free lands the side had walled in already
// count nothing), and the open free lands it walls in.
struct Capture {
  int land = -1;
  int taken = 0;
  int walled = 0;
  double value = 0;
};

// What side's move at free land i takes or walls in (value 0 when nothing).
Capture captureAt(const Board& b, int i, int side);
// Every land where `side` would take something, the most valuable first (ties: the
// lower land first). Only lands that touch two of the side's own lands can close a
// wall; a pocket the side already holds an enemy land in is taken by any move, so
// then every free land counts, at least at that pocket's worth.
void captures(const Board& b, int side, std::vector<Capture>& out);
Capture bestCapture(const Board& b, int side);
// The best two captures that take different lands (a double threat: the other side
// can stop one), as values.
void bestTwo(const Board& b, int side, double& first, double& second);

struct Weights {
  double influence = 0.2;   // an open free land nearer to a side's lands
  double toMove = 0.9;      // the best capture of the side to move
  double waiting = 0.35;    // the best capture of the side that waits
  double second = 0.3;      // the second threat of the side that waits (it cannot be stopped with the first)
};

// How the position stands for `side`: its lands and walled-in free lands, less the
// other's, plus the shares of the open field and of the captures.
double evaluate(const Board& b, int side, const Weights& w);

// The parts of evaluate, for the players that weigh them apart.
struct Standing {
  int lands[3] = {0, 0, 0};
  int walled[3] = {0, 0, 0};   // free lands walled in
  int nearer[3] = {0, 0, 0};   // open free lands nearer to the side's lands
};
Standing standing(const Board& b);

// The free lands within `radius` steps (side or corner) of any land, in field order.
void landsNear(const Board& b, int radius, std::vector<int>& out);

}  // namespace rivals
