#pragma once

// Positions for the tests and the benchmarks of the computer's search: text fixtures
// (Fixtures.h), random games played with the rules, random and structured fields.
// Plain C++, no Qt.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "game/GameRecord.h"
#include "game/GameView.h"
#include "game/Rules.h"

namespace searchpos {

// A small deterministic generator (SplitMix64), the same on every platform.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  int below(int n) { return int(next() % std::uint64_t(n)); }
  int range(int lo, int hi) { return lo + below(hi - lo + 1); }  // lo..hi
  bool chance(double p) { return double(next() >> 11) * (1.0 / 9007199254740992.0) < p; }

 private:
  std::uint64_t s_;
};

// The rules' view, doing nothing.
class NullView : public GameView {
 public:
  void RepaintColumn(int, const columns::Column&) override {}
  void CaptureColumn(int, const columns::Column&, const columns::Column (&)[4], bool) override {}
  void RepaintCell(int, int) override {}
  void RefreshPanels() override {}
  void Beep() override {}
  void ShowWinner(std::uint8_t) override {}
};

// The fixtures (Fixtures.h): a fixture installed, a generated field settled, the
// field as a fixture.
using fixtures::finishPosition;
using fixtures::positionText;
using fixtures::setPosition;

// A free land of the field picked at random, or false when there is none.
inline bool randomFree(Rng& rng, int& c, int& r) {
  const TGameRecord& G = GameRecord;
  if (G.FreeLands == 0) return false;
  for (int tries = 0; tries < 64; ++tries) {
    c = rng.range(1, G.ColCount);
    r = rng.range(1, G.RowCount);
    if (G.Cells[c][r] == FreeLand) return true;
  }
  int k = rng.below(G.FreeLands);
  for (c = 1; c <= G.ColCount; ++c)
    for (r = 1; r <= G.RowCount; ++r)
      if (G.Cells[c][r] == FreeLand && k-- == 0) return true;
  return false;
}

// A free land next to (corners included) a land of `side`, if one is found quickly.
inline bool freeNextTo(Rng& rng, std::uint8_t side, int& c, int& r) {
  const TGameRecord& G = GameRecord;
  for (int tries = 0; tries < 48; ++tries) {
    if (!randomFree(rng, c, r)) return false;
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr)
        if (G.Cells[c + dc][r + dr] == side) return true;
  }
  return false;
}

// How the random players choose their lands.
enum class Play {
  Scatter,   // any free land
  Builder,   // mostly next to the own lands: walls, rings and enclosures
  Computer,  // red answers with the computer's search, blue builds
};

// Plays up to `moves` moves of a new game with the rules, as the random players
// would; stops early when the field is full. Before every move and after the last,
// calls visit(), which returns false to stop the game.
template <class Search, class Visit>
void playGame(Rng& rng, int cols, int rows, int moves, Play play, Search&& search, Visit&& visit) {
  NewGame g;
  g.Cols = cols;
  g.Rows = rows;
  g.BlueFirst = rng.chance(0.5);
  g.GameType = 1;
  g.LandsPerSide = rng.chance(0.5) ? 1 : 2;
  newpos(g);
  NullView view;
  TGameRecord& G = GameRecord;
  for (int m = 0; m < moves && G.FreeLands > 0; ++m) {
    if (!visit()) return;
    const std::uint8_t side = G.BlueToMove == 1 ? BlueLand : RedLand;
    int c = 0, r = 0;
    if (play == Play::Computer && side == RedLand) {
      search();
      resmarks();
      G.BlueToMove ^= 1;
      c = BestCol;
      r = BestRow;
    } else if (play == Play::Scatter || !rng.chance(0.8) || !freeNextTo(rng, side, c, r)) {
      randomFree(rng, c, r);
    }
    hod(view, c, r);
  }
  visit();
}

// A large field laid out as a mosaic of small random games, each stopped at its own
// stage: pockets of both sides, some holding the other side's lands, all over it.
inline void mosaic(Rng& rng, int cols, int rows) {
  static std::uint8_t field[GridSize][GridSize];
  for (int c0 = 1; c0 <= cols; c0 += 32)
    for (int r0 = 1; r0 <= rows; r0 += 32) {
      const int w = std::min(32, cols - c0 + 1), h = std::min(32, rows - r0 + 1);
      if (w < 4 || h < 4) {
        for (int c = 0; c < w; ++c)
          for (int r = 0; r < h; ++r) field[c0 + c][r0 + r] = std::uint8_t(rng.range(BlueLand, FreeLand));
        continue;
      }
      const int moves = rng.below(w * h + 1);
      playGame(rng, w, h, moves, rng.chance(0.5) ? Play::Builder : Play::Scatter, [] {}, [] { return true; });
      for (int c = 0; c < w; ++c)
        for (int r = 0; r < h; ++r) field[c0 + c][r0 + r] = GameRecord.Cells[c + 1][r + 1];
    }
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) GameRecord.Cells[c][r] = field[c][r];
}

// Every field cell blue, red or free at random.
inline void randomField(Rng& rng, int cols, int rows, double blue, double red) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const double x = double(rng.next() >> 11) * (1.0 / 9007199254740992.0);
      GameRecord.Cells[c][r] = x < blue ? BlueLand : x < blue + red ? RedLand : FreeLand;
    }
}

// Sprinkles lands of `side` over the free lands.
inline void sprinkle(Rng& rng, int cols, int rows, std::uint8_t side, double p) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if (GameRecord.Cells[c][r] == FreeLand && rng.chance(p)) GameRecord.Cells[c][r] = side;
}

inline void fill(int cols, int rows, std::uint8_t v) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) GameRecord.Cells[c][r] = v;
}

// A square spiral wall of `wall` with a corridor one land wide, entered from the
// edge at (1, 2) and winding to the middle.
inline void spiral(int cols, int rows, std::uint8_t wall) {
  fill(cols, rows, FreeLand);
  const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};  // right, down, left, up
  const auto inside = [&](int c, int r) { return c >= 1 && c <= cols && r >= 1 && r <= rows; };
  const auto isWall = [&](int c, int r) { return inside(c, r) && GameRecord.Cells[c][r] == wall; };
  int c = 1, r = 1, d = 0;
  // The wall goes on while it keeps one free land between itself and its last layer.
  const auto can = [&](int dir) {
    const int nc = c + dx[dir], nr = r + dy[dir];
    return inside(nc, nr) && !isWall(nc, nr) && !isWall(c + 2 * dx[dir], r + 2 * dy[dir]);
  };
  GameRecord.Cells[c][r] = wall;
  for (;;) {
    if (!can(d)) {
      d = (d + 1) % 4;
      if (!can(d)) break;
    }
    c += dx[d];
    r += dy[d];
    GameRecord.Cells[c][r] = wall;
  }
}

// One corridor, one land wide, that winds from side to side through the whole
// field: a frame of `wall` open only at (1, 2), and walls in every other column
// open at alternate ends.
inline void serpentine(int cols, int rows, std::uint8_t wall) {
  fill(cols, rows, FreeLand);
  for (int c = 1; c <= cols; ++c) GameRecord.Cells[c][1] = GameRecord.Cells[c][rows] = wall;
  for (int r = 1; r <= rows; ++r) GameRecord.Cells[1][r] = GameRecord.Cells[cols][r] = wall;
  GameRecord.Cells[1][2] = FreeLand;
  for (int c = 3, k = 0; c <= cols - 2; c += 2, ++k)
    for (int r = 2; r <= rows - 1; ++r)
      if (r != (k % 2 == 0 ? rows - 1 : 2)) GameRecord.Cells[c][r] = wall;
}

// A maze of `wall` with corridors one land wide, dug depth first from the edge;
// `loops` opens some more walls.
inline void maze(Rng& rng, int cols, int rows, std::uint8_t wall, double loops) {
  fill(cols, rows, wall);
  std::vector<int> stack;
  const auto at = [&](int c, int r) -> std::uint8_t& { return GameRecord.Cells[c][r]; };
  const int sc = 1 + 2 * rng.below((cols + 1) / 2), sr = 1;
  at(sc, sr) = FreeLand;
  stack.push_back(sc * GridSize + sr);
  const int dc[4] = {2, -2, 0, 0}, dr[4] = {0, 0, 2, -2};
  while (!stack.empty()) {
    const int c = stack.back() / GridSize, r = stack.back() % GridSize;
    int options[4], n = 0;
    for (int d = 0; d < 4; ++d) {
      const int nc = c + dc[d], nr = r + dr[d];
      if (nc >= 1 && nc <= cols && nr >= 1 && nr <= rows && at(nc, nr) == wall) options[n++] = d;
    }
    if (n == 0) {
      stack.pop_back();
      continue;
    }
    const int d = options[rng.below(n)];
    at(c + dc[d] / 2, r + dr[d] / 2) = FreeLand;
    at(c + dc[d], r + dr[d]) = FreeLand;
    stack.push_back((c + dc[d]) * GridSize + r + dr[d]);
  }
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if (at(c, r) == wall && rng.chance(loops)) at(c, r) = FreeLand;
}

// Nested rectangular rings of `wall`, each with a few gaps, some closed.
inline void rings(Rng& rng, int cols, int rows, std::uint8_t wall) {
  fill(cols, rows, FreeLand);
  for (int k = 1; 2 * k < cols && 2 * k < rows; k += 2) {
    const int l = k, r0 = k, rt = cols + 1 - k, b = rows + 1 - k;
    for (int c = l; c <= rt; ++c) GameRecord.Cells[c][r0] = GameRecord.Cells[c][b] = wall;
    for (int r = r0; r <= b; ++r) GameRecord.Cells[l][r] = GameRecord.Cells[rt][r] = wall;
    const int gaps = rng.below(3);
    for (int g = 0; g < gaps; ++g) {
      if (rng.chance(0.5))
        GameRecord.Cells[rng.range(l, rt)][rng.chance(0.5) ? r0 : b] = FreeLand;
      else
        GameRecord.Cells[rng.chance(0.5) ? l : rt][rng.range(r0, b)] = FreeLand;
    }
  }
}

// Patches of a checkerboard of `wall`: free lands that touch only at corners.
inline void checkers(Rng& rng, int cols, int rows, std::uint8_t wall, double p) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if ((c + r) % 2 == 0 && rng.chance(p)) GameRecord.Cells[c][r] = wall;
}

}  // namespace searchpos

namespace searchpos {

// The field turned over its diagonal: land (c, r) goes to (r, c). Square fields only.
inline void turnOver(int size) {
  for (int c = 1; c <= size; ++c)
    for (int r = c + 1; r <= size; ++r) std::swap(GameRecord.Cells[c][r], GameRecord.Cells[r][c]);
}

// Diagonal walls of `wall`, one land thick, every `spacing` lands: corridors that run
// corner to corner, short runs both down the columns and across the rows.
inline void diagonals(int cols, int rows, std::uint8_t wall, int spacing) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) GameRecord.Cells[c][r] = (c + r) % spacing == 0 ? wall : std::uint8_t(FreeLand);
}

// A lattice of `wall`: every land in an odd column and an odd row is a pocket of one
// land on its own.
inline void onePockets(int cols, int rows, std::uint8_t wall) {
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) GameRecord.Cells[c][r] = (c % 2 == 0 || r % 2 == 0) ? wall : std::uint8_t(FreeLand);
}

}  // namespace searchpos
