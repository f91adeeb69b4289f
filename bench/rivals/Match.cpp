/*
 * Runs a game on its own copy of the start, timing each choice and recording each move, and turns
 * the result into text. The text can be read back into a position by setting up the drawn start
 * and playing the recorded moves again, so captures are worked out anew rather than read. Openings
 * are made by playing random moves from the plain start.
 */
#include "bench/rivals/Match.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <sstream>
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
    // The range is tested first because cell() indexes without a check. A faulty choice is timed
    // but neither played nor recorded.
    if (land < b.first() || land > b.last() || b.cell(land) != Free) {
      result.fault = true;
      break;
    }
    const int taken = b.play(land);
    result.moves.push_back({land, blueMoves ? Blue : Red, taken, b.lands(Blue), b.lands(Red), 1000 * seconds});
  }
  result.blue = b.lands(Blue);
  result.red = b.lands(Red);
  // Only a game stopped by maxMoves gets here; a full field has no free lands left to add.
  if (!b.over() && !result.fault) {
    const Standing st = standing(b);
    result.blue += st.walled[Blue];
    result.red += st.walled[Red];
  }
  result.end = b;
  return result;
}

std::string drawn(const Board& b) {
  std::string out;
  for (int r = 1; r <= b.rows(); ++r) {
    for (int c = 1; c <= b.cols(); ++c) {
      const int i = b.at(c, r);
      const bool last = i == b.lastMove();
      switch (b.cell(i)) {
        case Blue: out += last ? 'b' : 'B'; break;
        case Red: out += last ? 'r' : 'R'; break;
        default: out += '.';
      }
    }
    out += '\n';
  }
  return out;
}

std::string gameText(const Board& start, const GameResult& game) {
  std::string out = "start, " + std::string(start.toMove() == Blue ? "blue" : "red") + " to move:\n" + drawn(start);
  out += "move side col row taken blue red ms\n";
  char line[96];
  for (std::size_t k = 0; k < game.moves.size(); ++k) {
    const MoveRecord& m = game.moves[k];
    // With 10 columns the stride is 12, so land 27 prints as column 3, row 2.
    std::snprintf(line, sizeof line, "%zu %c %d %d %d %d %d %.1f\n", k + 1, m.side == Blue ? 'B' : 'R', start.col(m.land),
                  start.row(m.land), m.taken, m.blue, m.red, m.ms);
    out += line;
  }
  std::snprintf(line, sizeof line, "end %d-%d%s:\n", game.blue, game.red, game.fault ? " (fault)" : "");
  return out + line + drawn(game.end);
}

bool fromGameText(const std::string& text, int moves, Board& out) {
  std::istringstream in(text);
  std::string line;
  if (!std::getline(in, line) || line.rfind("start, ", 0) != 0) return false;
  const int toMove = line.find("red to move") != std::string::npos ? Red : Blue;
  std::vector<std::string> rows;
  while (std::getline(in, line) && line.rfind("move side", 0) != 0) rows.push_back(line);
  if (rows.empty() || rows.size() > 254 || rows[0].empty() || rows[0].size() > 254) return false;
  Board b(int(rows[0].size()), int(rows.size()));
  for (int r = 1; r <= b.rows(); ++r) {
    if (int(rows[std::size_t(r - 1)].size()) != b.cols()) return false;
    for (int c = 1; c <= b.cols(); ++c) {
      const char ch = rows[std::size_t(r - 1)][std::size_t(c - 1)];
      b.put(b.at(c, r), ch == 'B' || ch == 'b' ? Blue : ch == 'R' || ch == 'r' ? Red : Free);
    }
  }
  b.setToMove(toMove);
  // put() changes cells only; play() needs the counts, wall groups and pockets that settle()
  // builds.
  b.settle();
  for (int k = 0; k < moves && std::getline(in, line); ++k) {
    int number = 0, c = 0, r = 0;
    char side = 0;
    // A line of another shape, such as the closing "end" line, stops the replay without failing
    // it, so asking for too many moves gives the final position.
    if (std::sscanf(line.c_str(), "%d %c %d %d", &number, &side, &c, &r) != 4) break;
    if (c < 1 || r < 1 || c > b.cols() || r > b.rows() || b.cell(b.at(c, r)) != Free) return false;
    b.setToMove(side == 'R' ? Red : Blue);
    b.play(b.at(c, r));
  }
  out = b;
  return true;
}

Board opening(int cols, int rows, int number, int spread) {
  Board b = Board::plainStart(cols, rows);
  if (number == 0 && spread <= 0) return b;
  Chances chances(0x6f70656eULL ^ (std::uint64_t(cols) << 40) ^ (std::uint64_t(rows) << 24) ^ std::uint64_t(number));
  // 2, 4 or 6 lands, as many for each side; or the moves of a middle position
  const int moves = spread > 0 ? spread : 2 * (1 + number % 3);
  std::vector<int> near;
  for (int m = 0; m < moves && !b.over(); ++m) {
    // The list is renewed after each move, and is not empty while the field has a free land.
    landsNear(b, 2, near);
    b.play(near[std::size_t(chances.below(int(near.size())))]);
  }
  // An odd spread leaves red to move: after 7 moves blue has played 4 and red 3, yet blue still
  // starts.
  b.setToMove(Blue);
  return b;
}

}  // namespace rivals
