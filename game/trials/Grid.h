#pragma once

// The grid that the trial counts work on. A cell is column * 256 + row of the game's
// 256 x 256 arrays, the field with its ring of no land inside them, so that every
// field cell has its eight neighbours in the arrays; the steps to them; what each
// cell is for the mover.

#include <cstdint>
#include <utility>

#include "game/Columns.h"
#include "game/GameRecord.h"

namespace trials {

using namespace columns;
using Cell = std::uint16_t;  // column * 256 + row
constexpr int Planes = GridSize * GridSize;

// The edge of the field, as the root of the open area's walk. It takes the index of
// ring cell (0, 0), which is never a land, and stands for "none" where a cell is
// expected.
constexpr Cell Edge = 0;
constexpr Cell None = 0;

// Steps to the neighbours: the four sides, then the four corners. Back[s] is the
// step that returns; a corner step s passes the two sides Beside[s - 4]. Up and down
// come first: the walks then run along the columns, which lie together in memory.
enum : int { Up, Down, Left, Right };
constexpr int Step[8] = {-1, 1, -GridSize, GridSize, -GridSize - 1, -GridSize + 1, GridSize - 1, GridSize + 1};
constexpr std::uint8_t Back[8] = {1, 0, 3, 2, 7, 6, 5, 4};
constexpr int Beside[4][2] = {{Left, Up}, {Left, Down}, {Right, Up}, {Right, Down}};
constexpr std::uint8_t NoStep = 15;

// What a cell is for the current mover (its cell class).
enum : std::uint8_t {
  Land = 1,   // a field cell that is not the mover's: the floods pass through it
  Enemy = 2,  // ... holding the opponent's land
  Tried = 4,  // a free land that the search tries
};

// One bit for each pair of four things (sides, groups, children of a land):
// (0,1) (0,2) (0,3) (1,2) (1,3) (2,3).
constexpr std::uint8_t pairBit(int a, int b) {
  if (a > b) std::swap(a, b);
  constexpr int first[4] = {0, 3, 5, 6};
  return std::uint8_t(1u << (first[a] + (b - a - 1)));
}

// The field of the call: its size, read from the position.
struct Field {
  const TGameRecord* position = nullptr;
  int cols = 0, rows = 0;

  // Whether field cell i lies in the outermost rows or columns. Without a branch:
  // the open area's walk asks it of every land.
  bool onBorder(Cell i) const {
    const int c = i >> 8, r = i & 255;
    return (unsigned(c - 2) >= unsigned(cols - 2)) | (unsigned(r - 2) >= unsigned(rows - 2));
  }
  // Calls visit(cell) for every cell of the outermost rows and columns, once each.
  template <class Visit>
  void forBorder(Visit&& visit) const {
    for (int c = 1; c <= cols; ++c) {
      visit(Cell(c * GridSize + 1));
      visit(Cell(c * GridSize + rows));
    }
    for (int r = 2; r <= rows - 1; ++r) {
      visit(Cell(GridSize + r));
      visit(Cell(cols * GridSize + r));
    }
  }
};

}  // namespace trials
