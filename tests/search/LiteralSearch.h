#pragma once

// The computer's search written out the slow, literal way: every land is tried in
// turn with the open-area flood and the counting fill, on the real field and the
// real marks. It is the judge of the fast search in the tests and the
// reference of the benchmark. Plain C++, no Qt.

#include <cstdint>

#include "game/GameRecord.h"

namespace literal {

// The floods of the capture, written out as the rules describe them: the open area
// by side steps from the edge, the counting fill by side and corner steps. An
// explicit stack stands for the recursion; the cells marked do not depend on the
// order of the visits.
inline std::uint16_t floodStack[GridSize * GridSize];

inline void edgefill(int c0, int r0) {
  int size = 0;
  EdgeMarks[c0][r0] = 0;
  floodStack[size++] = std::uint16_t(c0 * GridSize + r0);
  while (size > 0) {
    const int c = floodStack[size - 1] / GridSize, r = floodStack[size - 1] % GridSize;
    --size;
    const int next[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : next)
      if (EdgeMarks[n[0]][n[1]] != 0 && GameRecord.Cells[n[0]][n[1]] != Mover) {
        EdgeMarks[n[0]][n[1]] = 0;
        floodStack[size++] = std::uint16_t(n[0] * GridSize + n[1]);
      }
  }
}

inline void openArea() {
  const int cols = GameRecord.ColCount, rows = GameRecord.RowCount;
  for (int c = 1; c <= cols; ++c) {
    if (EdgeMarks[c][1] != 0 && GameRecord.Cells[c][1] != Mover) edgefill(c, 1);
    if (EdgeMarks[c][rows] != 0 && GameRecord.Cells[c][rows] != Mover) edgefill(c, rows);
  }
  for (int r = 2; r <= rows - 1; ++r) {
    if (EdgeMarks[1][r] != 0 && GameRecord.Cells[1][r] != Mover) edgefill(1, r);
    if (EdgeMarks[cols][r] != 0 && GameRecord.Cells[cols][r] != Mover) edgefill(cols, r);
  }
}

inline void check3(int c0, int r0) {
  int size = 0;
  EdgeMarks[c0][r0] = 0;
  FillMarks[c0][r0] = 0;
  floodStack[size++] = std::uint16_t(c0 * GridSize + r0);
  while (size > 0) {
    const int c = floodStack[size - 1] / GridSize, r = floodStack[size - 1] % GridSize;
    --size;
    ++FillCount;
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        const int nc = c + dc, nr = r + dr;
        if (GameRecord.Cells[nc][nr] != Mover && EdgeMarks[nc][nr] != 0 && FillMarks[nc][nr] != 0) {
          EdgeMarks[nc][nr] = 0;
          FillMarks[nc][nr] = 0;
          floodStack[size++] = std::uint16_t(nc * GridSize + nr);
        }
      }
  }
}

inline void countPockets() {
  for (int c = 2; c <= GameRecord.ColCount - 1; ++c)
    for (int r = 2; r <= GameRecord.RowCount - 1; ++r)
      if (EdgeMarks[c][r] != 0 && FillMarks[c][r] != 0 && GameRecord.Cells[c][r] == Opponent) check3(c, r);
}

inline void resmarks() {
  for (int c = 1; c <= GameRecord.ColCount; ++c)
    for (int r = 1; r <= GameRecord.RowCount; ++r) EdgeMarks[c][r] = FillMarks[c][r] = 1;
}

// Mover's lands in the 3 x 3 block around (c, r), the land itself included.
inline std::uint16_t moversAround(int c, int r) {
  std::uint16_t n = 0;
  for (int dc = -1; dc <= 1; ++dc)
    for (int dr = -1; dr <= 1; ++dr)
      if (GameRecord.Cells[c + dc][r + dr] == Mover) ++n;
  return n;
}

// One trial for Mover at free land (c, r): take it, flood the open area, count the
// pockets, give it back, marks at rest.
inline std::uint16_t trial(int c, int r) {
  FillCount = 0;
  GameRecord.Cells[c][r] = Mover;
  openArea();
  countPockets();
  GameRecord.Cells[c][r] = FreeLand;
  resmarks();
  return FillCount;
}

inline void setSide(std::uint8_t mover) {
  Mover = mover;
  Opponent = mover == BlueLand ? RedLand : BlueLand;
}

// The computer's land for the side to move, left in BestCol, BestRow.
inline void poisk() {
  auto& G = GameRecord;
  std::uint16_t best = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) G.BlueToMove ^= 1;
    setSide(G.BlueToMove == 1 ? BlueLand : RedLand);
    for (int c = 1; c <= G.ColCount; ++c)
      for (int r = 1; r <= G.RowCount; ++r) {
        FillCount = 0;
        if (G.Cells[c][r] == FreeLand) FillCount = moversAround(c, r);
        if (FillCount >= 2) {
          trial(c, r);
          if (FillCount > best) {
            best = FillCount;
            BestCol = std::uint8_t(c);
            BestRow = std::uint8_t(r);
          }
        }
      }
    if (best > 0) {
      if (pass == 0) G.BlueToMove ^= 1;
      return;
    }
  }

  openArea();
  for (int c = 1; c <= G.ColCount; ++c)
    for (int r = 1; r <= G.RowCount; ++r) {
      if (EdgeMarks[c][r] != 0 || G.Cells[c][r] != FreeLand) continue;
      FillCount = 0;
      if (c != 1 && c != G.ColCount && r != 1 && r != G.RowCount) {
        if (G.Cells[c - 1][r] == Mover) ++FillCount;
        if (G.Cells[c + 1][r] == Mover) ++FillCount;
        if (G.Cells[c][r - 1] == Mover) ++FillCount;
        if (G.Cells[c][r + 1] == Mover) ++FillCount;
      }
      if (FillCount < 3) {
        FillCount = 0;
        if (G.Cells[c][r] == Opponent) ++FillCount;
        if (G.Cells[c][r + 1] == Opponent) ++FillCount;
        if (G.Cells[c + 1][r] == Opponent) ++FillCount;
        if (G.Cells[c + 1][r + 1] == Opponent) ++FillCount;
        if (FillCount != 0) {
          best = 1;
          BestCol = std::uint8_t(c);
          BestRow = std::uint8_t(r);
        }
        if (FillCount == 2) return;
      }
    }
  if (best > 0) return;

  for (int c = 1; c <= G.ColCount; ++c)
    for (int r = 1; r <= G.RowCount; ++r)
      if (G.Cells[c][r] == FreeLand) {
        BestCol = std::uint8_t(c);
        BestRow = std::uint8_t(r);
        if (EdgeMarks[c][r] == 0) return;
      }
}

// The trial count of every land tried for `mover`, column * 256 + row, 0xFFFF for the
// others (the same layout as the fast search's counts). Leaves Mover and Opponent set.
inline void trialCounts(std::uint8_t mover, std::uint16_t* out) {
  auto& G = GameRecord;
  setSide(mover);
  for (int c = 1; c <= G.ColCount; ++c)
    for (int r = 1; r <= G.RowCount; ++r)
      out[c * GridSize + r] = G.Cells[c][r] == FreeLand && moversAround(c, r) >= 2 ? trial(c, r) : 0xFFFF;
}

}  // namespace literal
