#pragma once

// How "Medium" and "Strong" think on a large field: a search of up to three moves
// over the captures, the lands that stop the other side's, and the quiet lands
// that gain most by what they see along their eight lines, each position judged by
// the appraisal (the lands held and walled in, and the race to the edge of the
// open ground). On a field larger than 48 x 48 the moves after the first are
// thought out in a window around the lands the first one changed, the quiet lands
// are those near the lands taken, and a capture of the other side beyond the window
// counts against the move. While all the lands taken on such a field lie within
// 32 x 32 lands, "Strong" searches that rectangle instead, as a field of its own.

#include <atomic>

#include "game/GameRecord.h"
#include "game/Levels.h"

// The land that `level` plays for the side to move of `position`, as chooseLand
// promises it; {0, 0} when stopped.
Land windowSearch(const TGameRecord& position, Level level, const std::atomic<bool>* stop);
