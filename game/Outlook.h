#pragma once

// What a position promises a side, as "Medium" and "Strong" judge it:
//  - the lands it holds, less the other side's;
//  - every free land that it walls in (no path of side steps over lands that are
//    not its own leads from there to the edge) as its own: the other side cannot
//    hold a land there, and one placed there is taken with the next move;
//  - every land of the other side that it walls in as taken: its own, twice over.
// A position is judged for the side to move with the captures that stand ready on
// either side (see judge).

#include <cstdint>
#include <memory>
#include <vector>

#include "game/SearchBoard.h"

// What a side may take at once: its best trial count and land, and the best count
// of another land.
struct Threats {
  int best = 0;
  int second = 0;
  int col = 0, row = 0;
};

class Outlook {
 public:
  Outlook();
  ~Outlook();
  Outlook(const Outlook&) = delete;
  Outlook& operator=(const Outlook&) = delete;

  // The lands `side` may count on in `board` as it stands (see above), without the
  // captures that stand ready. Two walks of the field.
  double standing(const SearchBoard& board, std::uint8_t side);

  // For every free land of `board` (index column * 256 + row), the sides that wall
  // it in: BlueLand, RedLand, both (3) or none (0).
  void walledFree(const SearchBoard& board, std::vector<std::uint8_t>& by);

  // The best and second best trial counts of `side` in `board`; with `counts`, the
  // counts of every land (NoTrial where not tried) are left there too, indexed
  // column * 256 + row, valid until the next call. The lands are tried one by one
  // (SearchBoard::captureIf): on the fields this judges, up to 32 x 32, that costs
  // less than the trial counts of all lands at once.
  Threats threats(const SearchBoard& board, std::uint8_t side, const std::uint16_t** counts = nullptr);

  // What the position promises the side to move, the better of two ways on: it
  // stops the other side's best capture, and the other side keeps a share of its
  // second best (two captures at once cannot both be stopped); or it takes its own
  // best capture, and the other side keeps a share of the best capture it has then.
  double judge(const SearchBoard& board);

  // The share of a capture that the other side keeps in judge (0.8 by default):
  // its second best when the side to move stops its best, its best after the side
  // to move took its own.
  void setAnsweredShare(double share) { answered_ = share; }

  // The open ground: with a weight above 0, every free land that neither side walls
  // in and that one side reaches in fewer side steps over free lands than the other
  // (within `reach` steps) counts that weight for it. Off by default; the levels
  // turn it on only on the larger fields, where much of the field lies open for
  // long.
  void setOpenGround(double weight, int reach) { openWeight_ = weight, openReach_ = reach; }

 private:
  double openGround(const SearchBoard& board, std::uint8_t side);
  // Marks in the open plane the lands that a walk from the edge reaches by side
  // steps over lands not `wall`'s.
  void openFromEdge(const SearchBoard& board, std::uint8_t wall);

  struct Planes;
  std::unique_ptr<Planes> planes_;
  std::unique_ptr<std::uint16_t[]> counts_;  // the counts of a small field
  double answered_ = 0.8;  // the share of a capture that the other side keeps
  double openWeight_ = 0;
  int openReach_ = 0;
};
