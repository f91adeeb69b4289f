#pragma once

// The computer's search written out the slow, literal way: every land is tried in
// turn with the open-area flood and the counting fill, on the real field and the
// real marks. It is the judge of the fast search in the tests and the
// reference of the benchmark. Plain C++, no Qt.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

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
  Opponent = otherSide(mover);
}

// Whether each field land (c, r) is open to the edge for `side`: joined to the
// outside of the field by a path of side steps over lands that are not `side`'s.
// Written from that definition (a search outward from the ring, on a grid of its
// own), not from the open-area flood, which it judges.
inline std::vector<bool> openToEdge(std::uint8_t side) {
  const int cols = GameRecord.ColCount, rows = GameRecord.RowCount;
  std::vector<bool> open(std::size_t(GridSize) * GridSize, false);
  std::vector<std::pair<int, int>> queue;
  const auto at = [](int c, int r) { return std::size_t(c) * GridSize + std::size_t(r); };
  const auto reach = [&](int c, int r) {
    if (c < 1 || r < 1 || c > cols || r > rows || open[at(c, r)] || GameRecord.Cells[c][r] == side) return;
    open[at(c, r)] = true;
    queue.emplace_back(c, r);
  };
  // The ring is outside: every field land beside it is reached first.
  for (int c = 1; c <= cols; ++c) {
    reach(c, 1);
    reach(c, rows);
  }
  for (int r = 1; r <= rows; ++r) {
    reach(1, r);
    reach(cols, r);
  }
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const auto [c, r] = queue[next];
    reach(c - 1, r);
    reach(c + 1, r);
    reach(c, r - 1);
    reach(c, r + 1);
  }
  return open;
}

// The computer's land for the side to move, left in BestCol, BestRow.
//
// The captures are tried land by land as the rules' text says, each with the
// open-area flood and the counting fill above. When none captures, the choice is
// made from the order of preference of the fallbacks, written from their
// description:
//   3. a free land not enclosed by the person, with at most two of the person's lands
//      among its four side neighbours (no limit in the outermost rows and columns),
//      and exactly two of the computer's lands among its lower, right and lower-right
//      neighbours: the first in scan order;
//   4. as 3, with one or three such lands of the computer: the last in scan order;
//   5. a free land not enclosed by the person: the first in scan order;
//   6. any free land: the last in scan order;
// and what those stages leave behind is then set as their description has it: the
// open area's marks of the person, and FillCount as the last land looked at by the
// scan of the near lands left it.
inline void poisk() {
  auto& G = GameRecord;
  const int cols = G.ColCount, rows = G.RowCount;
  std::uint16_t best = 0;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) G.BlueToMove ^= 1;
    setSide(G.BlueToMove == 1 ? BlueLand : RedLand);
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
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

  // No capture either way: Mover is the person, Opponent the computer.
  const std::uint8_t person = Mover, computer = Opponent;
  const std::vector<bool> open = openToEdge(person);
  const auto notEnclosed = [&](int c, int r) { return open[std::size_t(c) * GridSize + std::size_t(r)]; };
  const auto onOutermost = [&](int c, int r) { return c == 1 || c == cols || r == 1 || r == rows; };
  const auto personSides = [&](int c, int r) {
    return (G.Cells[c - 1][r] == person) + (G.Cells[c + 1][r] == person) + (G.Cells[c][r - 1] == person) +
           (G.Cells[c][r + 1] == person);
  };
  const auto computerBelowRight = [&](int c, int r) {
    return (G.Cells[c][r + 1] == computer) + (G.Cells[c + 1][r] == computer) + (G.Cells[c + 1][r + 1] == computer);
  };
  const auto hemmedIn = [&](int c, int r) { return !onOutermost(c, r) && personSides(c, r) >= 3; };

  // The free lands in scan order, and those of them that the person does not enclose.
  std::vector<std::pair<int, int>> freeLands, near;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r)
      if (G.Cells[c][r] == FreeLand) {
        freeLands.emplace_back(c, r);
        if (notEnclosed(c, r)) near.emplace_back(c, r);
      }

  std::pair<int, int> chosen{BestCol, BestRow};
  const std::pair<int, int>* lastLooked = near.empty() ? nullptr : &near.back();
  const auto rank3 = std::find_if(near.begin(), near.end(), [&](const auto& l) {
    return !hemmedIn(l.first, l.second) && computerBelowRight(l.first, l.second) == 2;
  });
  const auto rank4 = std::find_if(near.rbegin(), near.rend(), [&](const auto& l) {
    const int n = computerBelowRight(l.first, l.second);
    return !hemmedIn(l.first, l.second) && (n == 1 || n == 3);
  });
  if (rank3 != near.end()) {
    chosen = *rank3;
    lastLooked = &*rank3;  // the scan stops there
  } else if (rank4 != near.rend()) {
    chosen = *rank4;
  } else if (!near.empty()) {
    chosen = near.front();
  } else if (!freeLands.empty()) {
    chosen = freeLands.back();
  }
  BestCol = std::uint8_t(chosen.first);
  BestRow = std::uint8_t(chosen.second);

  // The person's open area is marked: a field land is 0 when open to the edge.
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) EdgeMarks[c][r] = notEnclosed(c, r) ? 0 : 1;
  // The last land looked at counted the person's side neighbours, and when fewer
  // than three (or on the outermost rows and columns), the computer's lands below
  // and to the right of it instead.
  if (lastLooked) {
    const auto [c, r] = *lastLooked;
    FillCount = std::uint16_t(hemmedIn(c, r) ? personSides(c, r) : computerBelowRight(c, r));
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
