#include "bench/rivals/Match.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/rivals/Eval.h"

namespace rivals {

void Clock::add(double seconds) {
  total += seconds;
  longest = std::max(longest, seconds);
  ++moves;
}

GameResult playGame(const Board& start, Player& blue, Player& red, int maxMoves) {
  GameResult result;
  Board b = start;
  for (int moves = 0; !b.over() && (maxMoves <= 0 || moves < maxMoves); ++moves) {
    const bool blueMoves = b.toMove() == Blue;
    Player& p = blueMoves ? blue : red;
    const auto t0 = std::chrono::steady_clock::now();
    const int land = p.choose(b);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    (blueMoves ? result.blueClock : result.redClock).add(seconds);
    if (land < b.first() || land > b.last() || b.cell(land) != Free) {
      result.fault = true;
      break;
    }
    b.play(land);
  }
  result.blue = b.lands(Blue);
  result.red = b.lands(Red);
  if (!b.over() && !result.fault) {
    const Standing st = standing(b);
    result.blue += st.walled[Blue];
    result.red += st.walled[Red];
  }
  result.end = b;
  return result;
}

Board opening(int cols, int rows, int number, int spread) {
  Board b = Board::plainStart(cols, rows);
  if (number == 0 && spread <= 0) return b;
  Chances chances(0x6f70656eULL ^ (std::uint64_t(cols) << 40) ^ (std::uint64_t(rows) << 24) ^ std::uint64_t(number));
  // 2, 4 or 6 lands, as many for each side; or the moves of a middle position
  const int moves = spread > 0 ? spread : 2 * (1 + number % 3);
  std::vector<int> near;
  for (int m = 0; m < moves && !b.over(); ++m) {
    landsNear(b, 2, near);
    b.play(near[std::size_t(chances.below(int(near.size())))]);
  }
  b.setToMove(Blue);
  return b;
}

}  // namespace rivals
