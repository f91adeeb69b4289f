#pragma once

// What a position is worth, as the stronger levels judge it: the lands each side
// may expect at the end of the game.
//
//  - A land counts for its owner, unless it lies in a pocket enclosed by the other
//    side, which takes it with its next move.
//  - A free land enclosed by one side only counts for that side: the other side
//    cannot hold a land there.
//  - A group of a side's lands (joined by side steps) that does not reach the edge
//    and that three free lands or fewer touch is hemmed in: the other side may wall
//    it in with as many moves. It counts less for its side, the fewer the free lands
//    beside it.
//  - Any other free land counts in part, by the race to the edge. A side that joins
//    its lands to the edge of the field by a path of side steps over its own lands
//    can never lose them, and what it walls in toward them is its own. So for each
//    free land and side: how many free lands the side would still have to take to
//    join that land to the edge over its own and free lands. The side that needs
//    fewer holds the land the more surely.
//
// Besides, for choosing the lands worth trying, the lines: what each free land sees
// first along its row, column and diagonals; and the free lands beside the groups
// hemmed in, where a fight is.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/SearchBoard.h"

// What lies around a window of a larger field (a board cut out of it): per side and
// cell of the window's ring, the race to the edge of the land beyond the window's
// border, as found on the larger field; 0 where it is the edge of that field.
struct Surroundings {
  std::uint16_t race[2][GridSize * GridSize];
};

// A free land beside a group hemmed in, and how urgent the fight there is: the
// group's lands over the square of the free lands beside it.
struct HemmedLand {
  int col, row;
  double urgency;
};

class Appraisal {
 public:
  // The race of a land that a side cannot join to the edge.
  static constexpr std::uint16_t Unreached = 0xFFFF;

  Appraisal();
  ~Appraisal();

  // Appraises `board`; with `lines`, also finds what every free land sees along its
  // eight lines, for lineGain, and the free lands beside the groups hemmed in, for
  // hemmedLands. A board cut out of a larger field is appraised with what lies
  // around it. Costs a few walks of the field.
  void of(const SearchBoard& board, bool lines = false, const Surroundings* around = nullptr);

  // After of(): the race to the edge of land (c, r) for `side`: how many free lands
  // the side would still have to take to join it to the edge, Unreached when it is
  // the other side's land or enclosed by the other side.
  std::uint16_t race(std::uint8_t side, int c, int r) const;

  // Blue's expected lands minus red's.
  double blueMargin() const { return margin_; }
  // The same for `side`.
  double margin(std::uint8_t side) const { return side == BlueLand ? margin_ : -margin_; }

  // After of(board, true): what taking the free land (c, r) is worth to `side`, by
  // the lines: the land itself and the free lands around it that now see it.
  double lineGain(int c, int r, std::uint8_t side) const;

  // After of(board, true): the free lands beside the groups hemmed in, of either
  // side, the most urgent first (ties in field order); a land beside two groups
  // stands there twice.
  const std::vector<HemmedLand>& hemmedLands() const { return hemmed_; }

  // Whether (c, r), which is not `side`'s land, lies inside an enclosure of `side`.
  bool enclosedBy(int c, int r, std::uint8_t side) const;

 private:
  struct Planes;
  void raceToEdge(const TGameRecord& G, std::uint8_t side, const std::uint16_t* beyond);
  void findLines(const TGameRecord& G);
  double hemmedIn(const TGameRecord& G, bool list);

  std::unique_ptr<Planes> planes_;  // what the last appraisal found, per cell
  double margin_ = 0;
  std::vector<HemmedLand> hemmed_;
};
