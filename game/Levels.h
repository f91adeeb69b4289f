#pragma once

// The computer's levels of play. "Very - very easy" is the one-move-ahead search of
// poisk, played on the game in progress; the stronger levels think on a copy of the
// position and look further ahead: on fields of up to 32 x 32 an alpha-beta search
// over the lands judged one move ahead (Levels.cpp), on larger ones a search in
// windows around the first move (WindowSearch.cpp).

#include <atomic>
#include <cstdint>

#include "game/GameRecord.h"

enum class Level : std::uint8_t { VeryVeryEasy = 0, Medium = 1, Strong = 2 };

struct Land {
  int col = 0;
  int row = 0;
  bool operator==(const Land&) const = default;
};

// The land that a stronger level, Medium or Strong, plays for the side to move of
// `position`: always a free land of its field while there is one. The choice
// depends only on the position and the level: the search spends an amount of work,
// never of time. When `stop` becomes true the search gives up and returns {0, 0},
// as it does when no land is free. It works on a copy of the position and never
// touches the game in progress. On fields of up to 32 x 32 a search owns all its
// work space; on larger ones it shares that of the trial counts, so one such search
// runs at a time.
Land chooseLand(const TGameRecord& position, Level level, const std::atomic<bool>* stop = nullptr);

