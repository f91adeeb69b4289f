#pragma once

// The rivals' board and the game's record of a position, each made from the other:
// how a level is asked for its move and how the rules check the board.

#include "bench/rivals/Board.h"
#include "game/GameRecord.h"

namespace rivals {

// Writes the field, the counts and the side to move of `b` into `rec` (a game against
// the computer; names and options left as they are). The ring is emptied.
void toRecord(const Board& b, TGameRecord& rec);
// The board of a record's field and side to move.
Board fromRecord(const TGameRecord& rec);

}  // namespace rivals
