#pragma once

// The 254 x 254 fields of the benchmarks of a move and of the computer's answer:
// the shapes on which a flood or a walk of the field does worst. Walls are blue, the
// person's colour; red, the computer, has lands in the corridors unless the shape is
// one of random walls with no land of the computer.

#include <functional>
#include <string>
#include <vector>

#include "SearchPositions.h"

namespace benchshapes {

using namespace searchpos;

struct Shape {
  std::string name;
  std::function<void(Rng&, int)> build;  // on a size x size field
};

inline const std::vector<Shape>& shapes() {
  static const std::vector<Shape> all = {
      {"walls20", [](Rng& g, int n) { randomField(g, n, n, 0.20, 0.0); }},
      {"walls30", [](Rng& g, int n) { randomField(g, n, n, 0.30, 0.0); }},
      {"walls40", [](Rng& g, int n) { randomField(g, n, n, 0.40, 0.0); }},
      {"serpentine-down", [](Rng& g, int n) { serpentine(n, n, BlueLand); sprinkle(g, n, n, RedLand, 0.02); }},
      {"serpentine-across",
       [](Rng& g, int n) {
         serpentine(n, n, BlueLand);
         turnOver(n);
         sprinkle(g, n, n, RedLand, 0.02);
       }},
      {"maze", [](Rng& g, int n) { maze(g, n, n, BlueLand, 0.0); sprinkle(g, n, n, RedLand, 0.02); }},
      {"spiral", [](Rng& g, int n) { spiral(n, n, BlueLand); sprinkle(g, n, n, RedLand, 0.02); }},
      {"diagonals", [](Rng& g, int n) { diagonals(n, n, BlueLand, 3); sprinkle(g, n, n, RedLand, 0.02); }},
      {"checkerboard",
       [](Rng& g, int n) {
         randomField(g, n, n, 0.0, 0.0);
         checkers(g, n, n, BlueLand, 1.0);
         sprinkle(g, n, n, RedLand, 0.02);
       }},
      {"one-land-pockets", [](Rng& g, int n) { onePockets(n, n, BlueLand); sprinkle(g, n, n, RedLand, 0.1); }},
  };
  return all;
}

// Builds a shape on a size x size field, blue to move, against the computer.
inline void build(const Shape& s, int size, std::uint64_t seed) {
  Rng rng(seed);
  s.build(rng, size);
  finishPosition(size, size, true);
}

}  // namespace benchshapes
