#include "game/Rules.h"

#include "game/Cp1251.h"
#include "game/GameView.h"

namespace {

auto& G = GameRecord;

// The floods walk with an explicit stack: a pocket or the open area can hold every
// cell of the largest field. A cell's mark is lowered when it is pushed, so each
// cell enters the stack at most once and the stack never holds more than the grid.
struct CellStack {
  std::uint16_t items[GridSize * GridSize];
  int size = 0;
  void push(int c, int r) { items[size++] = std::uint16_t(c * GridSize + r); }
  bool pop(int& c, int& r) {
    if (size == 0) return false;
    const std::uint16_t v = items[--size];
    c = v / GridSize;
    r = v % GridSize;
    return true;
  }
};
CellStack Stack;

// The pocket fill shared by check2 and check3: lowers both marks of every cell of
// the 8-connected set of cells that are neither Mover's nor open, and calls
// visit(c, r) once for each.
template <class Visit>
void fillPocket(int c0, int r0, Visit&& visit) {
  EdgeMarks[c0][r0] = 0;
  FillMarks[c0][r0] = 0;
  Stack.push(c0, r0);
  int c, r;
  while (Stack.pop(c, r)) {
    visit(c, r);
    for (int dc = -1; dc <= 1; ++dc)
      for (int dr = -1; dr <= 1; ++dr) {
        const int nc = c + dc, nr = r + dr;
        if (G.Cells[nc][nr] != Mover && EdgeMarks[nc][nr] != 0 && FillMarks[nc][nr] != 0) {
          EdgeMarks[nc][nr] = 0;
          FillMarks[nc][nr] = 0;
          Stack.push(nc, nr);
        }
      }
  }
}

template <class Seed>
void scanPockets(Seed&& seed) {
  for (int c = 2; c <= G.ColCount - 1; ++c)
    for (int r = 2; r <= G.RowCount - 1; ++r)
      if (EdgeMarks[c][r] != 0 && FillMarks[c][r] != 0 && G.Cells[c][r] == Opponent) seed(c, r);
}

void countUp(std::uint8_t side) {
  if (side == BlueLand)
    ++G.BlueLands;
  else
    ++G.RedLands;
}

void countDown(std::uint8_t side) {
  if (side == BlueLand)
    --G.BlueLands;
  else
    --G.RedLands;
}

}  // namespace

void edgefill(int c0, int r0) {
  EdgeMarks[c0][r0] = 0;
  Stack.push(c0, r0);
  int c, r;
  while (Stack.pop(c, r)) {
    const int nb[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
    for (const auto& n : nb)
      if (EdgeMarks[n[0]][n[1]] != 0 && G.Cells[n[0]][n[1]] != Mover) {
        EdgeMarks[n[0]][n[1]] = 0;
        Stack.push(n[0], n[1]);
      }
  }
}

void openArea() {
  const int cols = G.ColCount, rows = G.RowCount;
  auto edge = [](int c, int r) {
    if (EdgeMarks[c][r] != 0 && G.Cells[c][r] != Mover) edgefill(c, r);
  };
  for (int c = 1; c <= cols; ++c) {
    edge(c, 1);
    edge(c, rows);
  }
  for (int r = 2; r <= rows - 1; ++r) {
    edge(1, r);
    edge(cols, r);
  }
}

void check2(GameView& view, int c, int r) {
  fillPocket(c, r, [&](int vc, int vr) { view.RepaintCell(vc, vr); });
}

void check3(int c, int r) {
  fillPocket(c, r, [](int, int) { ++FillCount; });
}

void countPockets() {
  scanPockets([](int c, int r) { check3(c, r); });
}

void zalivka(GameView& view) {
  openArea();
  scanPockets([&](int c, int r) { check2(view, c, r); });

  const int cols = G.ColCount, rows = G.RowCount;
  for (int c = 2; c <= cols - 1; ++c)
    for (int r = 2; r <= rows - 1; ++r) {
      if (FillMarks[c][r] != 0) continue;
      if (G.Cells[c][r] == Opponent)
        countDown(Opponent);
      else
        --G.FreeLands;
      countUp(Mover);
      G.Cells[c][r] = Mover;
      if (G.SoundOn == 1) view.Beep();
      view.RepaintCell(c, r);
      auto around = [&](int nc, int nr) {
        if (G.Cells[nc][nr] == Mover || FillMarks[nc][nr] != 0) view.RepaintCell(nc, nr);
      };
      if (c > 1) around(c - 1, r);
      if (r > 1) around(c, r - 1);
      if (c < cols) around(c + 1, r);
      if (r < rows) around(c, r + 1);
    }
  resmarks();
}

std::string WinnerText(bool redWins) {
  const std::string name = redWins ? G.RedName.str() : G.BlueName.str();
  const char* suffix;
  if (G.RussianUI != 0)
    suffix = redWins ? " (красный) победил !" : " (синий) победил !";
  else
    suffix = redWins ? " (red) is winner !" : " (blue) is winner !";
  return name + " " + Utf8ToCp1251(suffix);
}

void hod(GameView& view, int c, int r) {
  if (G.BlueToMove == 1) {
    G.Cells[c][r] = BlueLand;
    ++G.BlueLands;
    Opponent = RedLand;
  } else {
    G.Cells[c][r] = RedLand;
    ++G.RedLands;
    Opponent = BlueLand;
  }
  Mover = G.Cells[c][r];
  --G.FreeLands;

  view.RepaintCell(c, r);
  if (c > 1 && G.Cells[c - 1][r] == Mover) view.RepaintCell(c - 1, r);
  if (r > 1 && G.Cells[c][r - 1] == Mover) view.RepaintCell(c, r - 1);
  if (c < G.ColCount && G.Cells[c + 1][r] == Mover) view.RepaintCell(c + 1, r);
  if (r < G.RowCount && G.Cells[c][r + 1] == Mover) view.RepaintCell(c, r + 1);

  zalivka(view);

  G.BlueToMove ^= 1;
  view.RefreshPanels();
  if (G.SoundOn == 1) view.Beep();

  if (G.FreeLands == 0) {
    NetActive = 0;
    if (G.RedLands > G.BlueLands)
      view.ShowWinner(WinnerText(true));
    else if (G.RedLands < G.BlueLands)
      view.ShowWinner(WinnerText(false));
  }
}
