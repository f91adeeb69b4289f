#pragma once

// The rivals: players that choose a land for the side to move of a board. Each is
// deterministic for its seed; none keeps anything between moves but its chances.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench/rivals/Board.h"
#include "bench/rivals/Eval.h"

namespace rivals {

// A small, fast source of chances (splitmix64).
class Chances {
 public:
  explicit Chances(std::uint64_t seed = 1) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  int below(int n) { return int(next() % std::uint64_t(n)); }
  double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

 private:
  std::uint64_t state_;
};

class Player {
 public:
  virtual ~Player() = default;
  virtual std::string name() const = 0;
  // Seeds the player's chances, before a game.
  virtual void seed(std::uint64_t s) { chances_ = Chances(s); }
  // A free land for the side to move of `b`, which has one.
  virtual int choose(const Board& b) = 0;
  // Sets one of the player's settings ("influence", "toMove", "waiting", "second" of
  // the evaluation, or one of the player's own); false for a setting it lacks.
  virtual bool tune(const std::string& key, double value);
  // Cuts the player's searches short for a field of tens of thousands of moves.
  virtual void shorten() {}

 protected:
  Chances chances_;
  Weights weights_;
};

// The players by name: "random", "onemove" (the largest capture now, else a random
// land), "greedy", "alphabeta", "uct", "tactician", and the computer's levels
// "medium" and "strong". Settings may follow the name: "uct/playouts=500/influence=0.3".
// Null for an unknown name or setting.
std::unique_ptr<Player> makePlayer(const std::string& name);
// The names makePlayer knows, the rivals first.
const std::vector<std::string>& rivalNames();
const std::vector<std::string>& levelNames();
const std::vector<std::string>& baselineNames();

}  // namespace rivals
