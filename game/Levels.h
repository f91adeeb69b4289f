#pragma once

// The computer's levels of play. "Very - very easy" is the one-move-ahead search of
// poisk, played on the game in progress; the stronger levels think on a copy of the
// position and look further ahead.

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
// touches the game in progress; one search runs at a time (the searches share their
// work space with the trial counts).
Land chooseLand(const TGameRecord& position, Level level, const std::atomic<bool>* stop = nullptr);

