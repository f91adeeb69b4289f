#pragma once

#include <cstdint>

#include "game/Columns.h"

// What the rules tell the screen. The main window implements it; tests implement
// it with a recorder.
class GameView {
 public:
  virtual ~GameView() = default;

  // The requests of a capture, a column of lands at a time. Each stands for the
  // single requests below in a fixed order, and a view that does not take them at
  // once is given exactly those, in that order.
  //
  // Marks the lands (c, r) of column c whose rows are in `rows` for redrawing, rows
  // ascending.
  virtual void RepaintColumn(int c, const columns::Column& rows) {
    columns::forRows(rows, [&](int r) { RepaintCell(c, r); });
  }
  // For every land (c, r) of column c whose row is in `lands`, rows ascending: a beep
  // when `beep`, the land marked for redrawing, then each of its neighbours left, up,
  // right and down whose side's column in `around` has the land's row.
  virtual void CaptureColumn(int c, const columns::Column& lands, const columns::Column (&around)[4], bool beep) {
    columns::forRows(lands, [&](int r) {
      if (beep) Beep();
      RepaintCell(c, r);
      if (columns::has(around[0], r)) RepaintCell(c - 1, r);
      if (columns::has(around[1], r)) RepaintCell(c, r - 1);
      if (columns::has(around[2], r)) RepaintCell(c + 1, r);
      if (columns::has(around[3], r)) RepaintCell(c, r + 1);
    });
  }

  // Marks field land (c, r) for redrawing; the drawing happens later, when the
  // program is back in its event loop, and shows the land's final state.
  virtual void RepaintCell(int c, int r) = 0;
  // Refreshes the land counts and the whose-move panel.
  virtual void RefreshPanels() = 0;
  // The system's simple beep.
  virtual void Beep() = 0;
  // Shows the end-of-game message for the winner, BlueLand or RedLand, in a modal
  // box with the information icon; returns when the user has closed it.
  virtual void ShowWinner(std::uint8_t winner) = 0;
};
