#pragma once

// A position that the stronger computer levels think on: a copy of the game's field,
// apart from the game in progress, on which moves are played with the rules of a
// move (the land taken, every enclosed pocket holding an enemy land captured, the
// turn passed), without a screen.
//
// Most moves capture nothing, and most of those can be told without a flood of the
// field: a land can only enclose something new when the mover's lands around it
// (corners included) form two or more separate arcs, and a pocket that the mover
// takes with any move can only stand on the field after the other side played into
// the mover's enclosure, or took lands. The board keeps, per side, whether such a
// pocket may stand, and floods only when a capture may follow. A board and its
// copies (windows included) share the work space of their floods: they are played
// on one thread at a time, and a copy handed to another thread takes a space of its
// own with ownSpace().

#include <cstdint>
#include <memory>

#include "game/GameRecord.h"

// A rectangle of field lands, columns c0..c1 and rows r0..r1.
struct FieldRect {
  int c0 = 1, r0 = 1, c1 = 0, r1 = 0;
  bool empty() const { return c1 < c0 || r1 < r0; }
  int width() const { return c1 - c0 + 1; }
  int height() const { return r1 - r0 + 1; }
  void add(int c, int r);
  bool operator==(const FieldRect&) const = default;
};

class SearchBoard {
 public:
  // A copy of the field, the counts and the side to move of `position`.
  explicit SearchBoard(const TGameRecord& position);
  // The lands of `window`, a rectangle of `board`, as a field of their own whose
  // edge is the window's border; the same side to move. Land (c, r) of the window
  // is land (window.c0 + c - 1, window.r0 + r - 1) of the board.
  SearchBoard(const SearchBoard& board, const FieldRect& window);
  SearchBoard(const SearchBoard& other);
  SearchBoard& operator=(const SearchBoard&) = delete;
  ~SearchBoard();

  // Gives this board (and the copies made of it from now on) a work space apart
  // from the board it was copied from.
  void ownSpace();

  // The position as a game record: Cells, ColCount, RowCount, BlueToMove and the
  // three counts; nothing else of it is meaningful.
  const TGameRecord& record() const { return *rec_; }
  int cols() const { return rec_->ColCount; }
  int rows() const { return rec_->RowCount; }
  std::uint8_t at(int c, int r) const { return rec_->Cells[c][r]; }
  std::uint8_t toMove() const { return rec_->BlueToMove == 1 ? BlueLand : RedLand; }
  int lands(std::uint8_t side) const { return side == BlueLand ? rec_->BlueLands : rec_->RedLands; }
  int freeLands() const { return rec_->FreeLands; }

  // Plays the side to move at (c, r), which must be a free land of the field, with
  // the rules of a move; returns the number of lands captured.
  int play(int c, int r);
  // The lands that the last move changed: the land taken and those captured.
  const FieldRect& lastChange() const { return changed_; }

  // Takes for the side to move the pockets that it would take with any move, as if
  // ahead of its move, and leaves it to move; returns the lands taken.
  int takePockets();

  // What `side` would capture by taking the free land (c, r), the board left as it
  // is: a flood of the field where a capture may follow, else nothing.
  int captureIf(int c, int r, std::uint8_t side) const;

  // Finds out for both sides whether a pocket that its next move would take stands
  // on the field (one flood each), so that copies of this board play without one.
  void findPockets();

 private:
  void copyFrom(const SearchBoard& other);
  // The captures of `mover`, by a flood of the field; with `take` false, only
  // counted.
  int capture(std::uint8_t mover, bool take = true);
  // Whether `side`'s land at `cell`, just placed, walls in something: a walk from
  // one of its neighbours over lands not `side`'s that finds no edge.
  bool enclosesNew(int cell, std::uint8_t side) const;
  // Whether the land at `cell` lies in a pocket enclosed by `side`.
  bool enclosedBy(int cell, std::uint8_t side) const;

  struct Space;
  std::unique_ptr<TGameRecord> rec_;
  std::shared_ptr<Space> space_;
  // Per side (blue, red): whether a pocket holding a land of the other side may
  // stand enclosed by it, and once captureIf has found out, how many lands such
  // pockets hold (-1 while unknown).
  mutable bool pocketMayStand_[2] = {true, true};
  mutable int standing_[2] = {-1, -1};
  FieldRect changed_;
};
