#pragma once

// Whole games between the computer's levels and simple players, played with the
// rules on the game in progress. Plain C++, no Qt: the tournament program of bench/
// and the tests share it.
//
// Players:
//  - "random": any free land, at random;
//  - "one move": the one-move-ahead choice for its own side, the land of its
//    largest capture (the first in scan order among equal ones, as the search of
//    "Very - very easy" takes its own captures); without a capture, a free land
//    next to its own lands at random, else any free land at random;
//  - "very easy": the search of "Very - very easy", poisk;
//  - "medium", "strong": the stronger levels;
//  - "greedy", "alpha-beta", "uct": opponents written apart from the levels' code
//    (Opponents.h).
// The random choices come from a generator seeded per game, so that every game can
// be played again.

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "Opponents.h"
#include "SearchPositions.h"
#include "game/Levels.h"
#include "game/Search.h"
#include "game/SearchTrials.h"

namespace tournament {

enum class Player { Random, OneMove, VeryEasy, Medium, Strong, Greedy, AlphaBeta, Uct };

inline const char* nameOf(Player p) {
  switch (p) {
    case Player::Random: return "random";
    case Player::OneMove: return "one move";
    case Player::VeryEasy: return "very easy";
    case Player::Medium: return "medium";
    case Player::Strong: return "strong";
    case Player::Greedy: return "greedy";
    case Player::AlphaBeta: return "alpha-beta";
    case Player::Uct: return "uct";
  }
  return "?";
}

// The land `player` takes for the side to move of the game in progress, the last
// move having been `last` ({0, 0} before the first).
inline Land choose(Player player, searchpos::Rng& rng, const Land& last = {}) {
  TGameRecord& G = GameRecord;
  const std::uint8_t side = G.BlueToMove == 1 ? BlueLand : RedLand;
  Land land;
  switch (player) {
    case Player::Random: searchpos::randomFree(rng, land.col, land.row); break;
    case Player::OneMove: {
      const std::uint16_t* counts = trialCounts(side);
      int best = 0;
      for (int c = 1; c <= G.ColCount; ++c)
        for (int r = 1; r <= G.RowCount; ++r) {
          const std::uint16_t n = counts[c * GridSize + r];
          if (n != NoTrial && n > best) best = n, land = {c, r};
        }
      if (best == 0 && !searchpos::freeNextTo(rng, side, land.col, land.row))
        searchpos::randomFree(rng, land.col, land.row);
      break;
    }
    case Player::VeryEasy:
      poisk();
      resmarks();
      G.BlueToMove ^= 1;
      land = {BestCol, BestRow};
      break;
    case Player::Medium: land = chooseLand(G, Level::Medium); break;
    case Player::Strong: land = chooseLand(G, Level::Strong); break;
    case Player::Greedy: {
      const opponents::Move m = opponents::greedy(G, {last.col, last.row});
      land = {m.c, m.r};
      break;
    }
    case Player::AlphaBeta: {
      const opponents::Move m = opponents::alphaBeta(G, {last.col, last.row});
      land = {m.c, m.r};
      break;
    }
    case Player::Uct: {
      const opponents::Move m = opponents::uct(G, {last.col, last.row}, rng);
      land = {m.c, m.r};
      break;
    }
  }
  return land;
}

struct Setup {
  int cols = 16;
  int rows = 16;
  bool blueFirst = true;
  int landsPerSide = 2;
  int openingMoves = 0;  // random moves of each side before the players take over
  std::uint64_t seed = 1;
};

struct Result {
  int blue = 0;
  int red = 0;
  int moves = 0;  // the players' moves; -1 when one chose a land that is not free
};

// Plays one game to its end, blue by `blue` and red by `red`, from a new game of
// the setup. `timed(blue, seconds)` hears how long each choice took.
template <class Timed>
Result play(const Setup& s, Player blue, Player red, Timed&& timed) {
  resetGameState();
  NewGame g;
  g.Cols = s.cols;
  g.Rows = s.rows;
  g.BlueFirst = s.blueFirst;
  g.GameType = 0;
  g.LandsPerSide = s.landsPerSide;
  newpos(g);
  searchpos::Rng rng(s.seed);
  searchpos::NullView view;
  TGameRecord& G = GameRecord;
  Result out;
  Land last;
  for (int k = 0; k < 2 * s.openingMoves && G.FreeLands > 0; ++k) {
    int c = 0, r = 0;
    searchpos::randomFree(rng, c, r);
    hod(view, c, r);
    last = {c, r};
  }
  while (G.FreeLands > 0) {
    const bool blueMoves = G.BlueToMove == 1;
    const auto start = std::chrono::steady_clock::now();
    const Land land = choose(blueMoves ? blue : red, rng, last);
    timed(blueMoves, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (land.col < 1 || land.col > G.ColCount || land.row < 1 || land.row > G.RowCount ||
        G.Cells[land.col][land.row] != FreeLand) {
      out.moves = -1;
      return out;
    }
    hod(view, land.col, land.row);
    last = land;
    ++out.moves;
  }
  out.blue = G.BlueLands;
  out.red = G.RedLands;
  return out;
}

inline Result play(const Setup& s, Player blue, Player red) {
  return play(s, blue, red, [](bool, double) {});
}

// Wins, draws and losses of one player against another.
struct Score {
  int wins = 0, draws = 0, losses = 0;
  int games() const { return wins + draws + losses; }
  double winShare() const { return games() ? double(wins) / games() : 0.0; }
};

// Plays `a` against `b` on one setup twice, `a` once with each colour, and adds the
// outcomes to the score of `a`. A player that chooses a land that is not free loses.
inline void match(const Setup& s, Player a, Player b, Score& score) {
  for (const bool aBlue : {true, false}) {
    const Result r = aBlue ? play(s, a, b) : play(s, b, a);
    const int mine = aBlue ? r.blue : r.red, theirs = aBlue ? r.red : r.blue;
    const bool aFaulted = r.moves < 0 && (GameRecord.BlueToMove == 1) == aBlue;
    if (r.moves < 0)
      ++(aFaulted ? score.losses : score.wins);
    else
      ++(mine > theirs ? score.wins : mine < theirs ? score.losses : score.draws);
  }
}

}  // namespace tournament
