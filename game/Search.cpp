#include "game/Search.h"

#include "game/GameRecord.h"
#include "game/Rules.h"
#include "game/SearchTrials.h"

// The computer's move, one move ahead:
//  1. captures: the land that captures most for the computer; failing that, the land
//     on which the person would capture most (the computer occupies it). Lands tried
//     touch at least two of the trying side's lands; ties go to the first in scan
//     order (columns, then rows, ascending);
//  2. near the computer's lands, outside the person's enclosures;
//  3. any free land, outside the person's enclosures if there is one.
// The counts of the captures come from trialCounts, for all lands at once, in the
// work space of the thread (the game in progress is the window thread's); the state
// left behind (marks, Mover, Opponent, FillCount) is the one that trying each land in
// turn with the capture fill would leave.
void poisk() {
  auto& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  std::uint16_t best = 0;
  TrialSpace& trials = TrialSpace::ofThisThread();

  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) G.BlueToMove ^= 1;
    if (G.BlueToMove == 1) {
      Mover = BlueLand;
      Opponent = RedLand;
    } else {
      Mover = RedLand;
      Opponent = BlueLand;
    }
    const std::uint16_t* counts = trialCounts(trials, G, Mover);
    const BestTrial found = bestTrial(trials);
    const bool tried = found.tried;
    if (found.count > best) {
      best = found.count;
      BestCol = std::uint8_t(found.col);
      BestRow = std::uint8_t(found.row);
    }
    // FillCount as the scan leaves it: the last land's neighbour count or trial count.
    const std::uint16_t last = counts[cols * GridSize + rows];
    if (last != NoTrial) {
      FillCount = last;
    } else {
      FillCount = 0;
      if (G.Cells[cols][rows] == FreeLand)
        for (int dc = -1; dc <= 1; ++dc)
          for (int dr = -1; dr <= 1; ++dr) FillCount += G.Cells[cols + dc][rows + dr] == Mover;
    }
    if (tried) resmarks();  // each trial ends with the marks at rest
    if (best > 0) {
      if (pass == 0) G.BlueToMove ^= 1;
      return;
    }
  }

  // Near the computer's lands, outside the person's enclosures. Mover is now the
  // person's side, Opponent the computer's.
  openArea();
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      if (EdgeMarks[c][r] != 0 || G.Cells[c][r] != FreeLand) continue;
      FillCount = 0;
      if (c != 1 && c != cols && r != 1 && r != rows)
        FillCount = std::uint16_t((G.Cells[c - 1][r] == Mover) + (G.Cells[c + 1][r] == Mover) +
                                  (G.Cells[c][r - 1] == Mover) + (G.Cells[c][r + 1] == Mover));
      if (FillCount >= 3) continue;  // hemmed in by the person
      FillCount = std::uint16_t((G.Cells[c][r] == Opponent) + (G.Cells[c][r + 1] == Opponent) +
                                (G.Cells[c + 1][r] == Opponent) + (G.Cells[c + 1][r + 1] == Opponent));
      if (FillCount != 0) {
        best = 1;
        BestCol = std::uint8_t(c);
        BestRow = std::uint8_t(r);
        if (FillCount == 2) return;
      }
    }
  if (best > 0) return;

  // Any free land: the first outside the person's enclosures, else the last.
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      if (G.Cells[c][r] != FreeLand) continue;
      BestCol = std::uint8_t(c);
      BestRow = std::uint8_t(r);
      if (EdgeMarks[c][r] == 0) return;
    }
}
