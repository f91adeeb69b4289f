#pragma once

// The rivals' own field: the lands, the move and the capture of enclosed pockets,
// kept apart from the game's rules so that the players built on it owe nothing to
// the computer's levels.
//
// Cells lie row by row in one array with a ring of empty cells around the field:
// index = row * stride + column, columns 1..cols and rows 1..rows being the field.
// Besides the lands the board keeps, for each side, which cells that side has walled
// in (the cells that are not its own and cannot reach the edge in side steps over
// such cells) and the side's walls joined corner to corner, so that a move finds the
// pockets it closes without flooding the field.

#include <cstdint>
#include <vector>

namespace rivals {

enum : std::uint8_t { Ring = 0, Blue = 1, Red = 2, Free = 3 };

inline int other(int side) { return 3 - side; }

class Board {
 public:
  Board() = default;
  // An empty field of free lands, blue to move.
  Board(int cols, int rows);
  // The plain start: two lands each at the centre, blue first, as a new game has them.
  static Board plainStart(int cols, int rows);

  int cols() const { return cols_; }
  int rows() const { return rows_; }
  int stride() const { return stride_; }
  int size() const { return int(cell_.size()); }
  int at(int c, int r) const { return r * stride_ + c; }
  int col(int i) const { return i % stride_; }
  int row(int i) const { return i / stride_; }
  bool onEdge(int i) const {
    const int c = col(i), r = row(i);
    return c == 1 || r == 1 || c == cols_ || r == rows_;
  }
  int first() const { return stride_ + 1; }            // the first field cell
  int last() const { return rows_ * stride_ + cols_; }  // the last field cell

  std::uint8_t cell(int i) const { return cell_[i]; }
  int toMove() const { return toMove_; }
  // The land of the last move played, or -1 (a position just built).
  int lastMove() const { return last_; }
  void setToMove(int side) { toMove_ = side; }
  int lands(int side) const { return count_[side]; }
  int freeLands() const { return count_[Free]; }
  bool over() const { return count_[Free] == 0; }
  // Whether `side` has walled in cell i (never the side's own land nor a ring cell).
  bool walledIn(int side, int i) const { return (enc_[i] & side) != 0; }
  // Whether an enemy land lies in a pocket that `side` has walled in: the side's next
  // move, wherever it is, takes that pocket.
  bool pendingFor(int side) const {
    for (int x : pending_[side])
      if (cell_[x] == other(side) && walledIn(side, x)) return true;
    return false;
  }
  // The walls' group of a land of `side`: lands of one side that touch, also at a
  // corner, share it.
  int group(int i) const { return find(i); }

  // Plays a free land for the side to move, takes every pocket the move closes, and
  // passes the turn. Returns the number of lands taken.
  int play(int i);
  // What play(i) would take for `side` (not necessarily the side to move), without
  // playing it. -1 when the land is not free.
  int gain(int i, int side) const;
  // The lands that the last gain() or play() took or would take.
  const std::vector<int>& lastTaken() const;
  // The free lands that the last gain() or play() walled in (or would) without
  // taking them: a pocket of free lands only, now the side's.
  int lastWalled() const;

  // Sets a land directly (building a position); call settle() once done.
  void put(int i, std::uint8_t code);
  // Recomputes the counts, the walled-in cells and the groups after put().
  void settle();

  bool operator==(const Board& o) const { return cols_ == o.cols_ && rows_ == o.rows_ && toMove_ == o.toMove_ && cell_ == o.cell_; }

 private:
  int find(int i) const;
  void join(int a, int b);
  void joinAround(int i);
  int resolve(int v, int p, bool apply);
  void rebuildSide(int s);

  int cols_ = 0, rows_ = 0, stride_ = 0;
  int toMove_ = Blue;
  int last_ = -1;
  int count_[4] = {0, 0, 0, 0};
  std::vector<std::uint8_t> cell_;
  std::vector<std::uint8_t> enc_;     // bit Blue / bit Red: walled in by that side
  mutable std::vector<int> parent_;   // union-find of each side's walls (8-connected)
  std::vector<int> pending_[3];       // enemy lands inside a side's walled-in cells
};

}  // namespace rivals
