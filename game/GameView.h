#pragma once

#include <cstdint>

// What the rules tell the screen. The main window implements it; tests implement
// it with a recorder.
class GameView {
 public:
  virtual ~GameView() = default;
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
