#pragma once

// A game between two players from a given position, timed move by move, and the
// openings the rivals' games start from.

#include <cstdint>
#include <string>
#include <vector>

#include "bench/rivals/Board.h"
#include "bench/rivals/Players.h"

namespace rivals {

// The thinking time of one side over a game.
struct Clock {
  double total = 0;    // seconds
  double longest = 0;  // seconds
  int moves = 0;
  void add(double seconds);
};

// One move of a game: the land played, by whom, what it took, the lands of both
// sides after it, and the time its choice took.
struct MoveRecord {
  int land = 0, side = 0, taken = 0, blue = 0, red = 0;
  double ms = 0;
};

struct GameResult {
  int blue = 0, red = 0;  // lands at the end
  Clock blueClock, redClock;
  bool fault = false;     // a player chose a land that is not free
  Board end;              // the position at the end (or at the fault)
  std::vector<MoveRecord> moves;
};

// The record of a game as text: the start drawn as a field, then a line a move (its
// number, side, column and row counted from 1, what it took, the lands after it, the
// milliseconds its choice took), then
// the end drawn.
std::string gameText(const Board& start, const GameResult& game);
// The position of a game's record (as gameText writes it) after its first `moves`
// moves (all of them when fewer are recorded); false when the text is no record.
bool fromGameText(const std::string& text, int moves, Board& out);
// A field drawn one row a line: 'B' and 'R' the lands, '.' free, '+' the last move's land
// in lower case ('b', 'r').
std::string drawn(const Board& b);

// Plays `start` to its end, each side choosing in turn; with `maxMoves`, stops after
// so many moves, and each side then counts its lands and the free lands it has
// walled in.
GameResult playGame(const Board& start, Player& blue, Player& red, int maxMoves = 0);

// The start of a game: 0 is the plain start (two lands each at the centre, blue to
// move); any other number adds a few lands each, chosen at random near the centre,
// the same for a given field and number, blue to move again. With `spread`, every
// number, 0 too, starts from a middle position instead: so many moves, each a land
// chosen at random near the lands taken, captures and all.
Board opening(int cols, int rows, int number, int spread = 0);

}  // namespace rivals
