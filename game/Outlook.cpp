#include "game/Outlook.h"

#include <algorithm>

#include "game/SearchTrials.h"  // NoTrial

namespace {

constexpr int GridCells = GridSize * GridSize;
using Cell = int;
constexpr int Side[4] = {-1, 1, -GridSize, GridSize};

}  // namespace

struct Outlook::Planes {
  std::uint8_t open[GridCells];      // reached from the edge, for the side walking
  std::uint8_t walled[GridCells];    // a free land walled in by either side
  std::uint16_t steps[GridCells];    // side steps from the nearest lands taken
  std::uint8_t owner[GridCells];     // whose lands those are: 1 the side judged, 2 the other, 3 both
  Cell queue[GridCells];
};

Outlook::Outlook() : planes_(std::make_unique<Planes>()) {}
Outlook::~Outlook() = default;

double Outlook::standing(const SearchBoard& board, std::uint8_t side) {
  Planes& p = *planes_;
  const TGameRecord& G = board.record();
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  double score = board.lands(side) - board.lands(otherSide(side));

  // What each side walls in: the lands not its own that no walk from the edge over
  // such lands reaches.
  if (openWeight_ > 0)
    for (int c = 1; c <= cols; ++c) std::fill(p.walled + c * GridSize, p.walled + c * GridSize + rows + 1, 0);
  for (const std::uint8_t wall : {BlueLand, RedLand}) {
    openFromEdge(board, wall);
    const double sign = wall == side ? 1 : -1;
    for (int c = 2; c < cols; ++c)
      for (int r = 2; r < rows; ++r) {
        const Cell i = c * GridSize + r;
        const std::uint8_t v = cells[i];
        if (v == wall || p.open[i]) continue;
        score += sign * (v == FreeLand ? 1 : 2);
        p.walled[i] = 1;
      }
  }

  if (openWeight_ > 0) score += openWeight_ * openGround(board, side);
  return score;
}

void Outlook::openFromEdge(const SearchBoard& board, std::uint8_t wall) {
  Planes& p = *planes_;
  const TGameRecord& G = board.record();
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  std::fill(p.open, p.open + std::size_t((cols + 2) * GridSize), 0);
  int n = 0;
  const auto reach = [&](Cell i) {
    if (!p.open[i] && cells[i] != wall && cells[i] != NoLand) p.open[i] = 1, p.queue[n++] = i;
  };
  for (int c = 1; c <= cols; ++c) reach(c * GridSize + 1), reach(c * GridSize + rows);
  for (int r = 2; r < rows; ++r) reach(GridSize + r), reach(cols * GridSize + r);
  while (n > 0) {
    const Cell i = p.queue[--n];
    for (const int s : Side) reach(i + s);
  }
}

void Outlook::walledFree(const SearchBoard& board, std::vector<std::uint8_t>& by) {
  const Planes& p = *planes_;
  const std::uint8_t* cells = &board.record().Cells[0][0];
  const int cols = board.cols(), rows = board.rows();
  by.assign(std::size_t((cols + 2) * GridSize), 0);
  for (const std::uint8_t wall : {BlueLand, RedLand}) {
    openFromEdge(board, wall);
    for (int c = 2; c < cols; ++c)
      for (int r = 2; r < rows; ++r) {
        const Cell i = c * GridSize + r;
        if (cells[i] == FreeLand && !p.open[i]) by[std::size_t(i)] |= wall;
      }
  }
}

double Outlook::openGround(const SearchBoard& board, std::uint8_t side) {
  Planes& p = *planes_;
  const TGameRecord& G = board.record();
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  constexpr std::uint16_t Far = 0xFFFF;
  constexpr std::uint8_t Both = 3;  // reached by both sides in as many steps
  // One walk by rings from the lands of both sides over the free lands not walled
  // in: each land reached takes the side it was reached from, or both when both
  // reach it in as many steps.
  int n = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const Cell i = c * GridSize + r;
      const std::uint8_t v = cells[i];
      p.steps[i] = Far;
      if (v == BlueLand || v == RedLand) p.steps[i] = 0, p.owner[i] = v == side ? 1 : 2, p.queue[n++] = i;
    }
  for (int h = 0; h < n; ++h) {
    const Cell i = p.queue[h];
    if (p.steps[i] >= openReach_) continue;
    for (const int s : Side) {
      const Cell j = i + s;
      if (cells[j] != FreeLand || p.walled[j]) continue;
      if (p.steps[j] == Far) {
        p.steps[j] = std::uint16_t(p.steps[i] + 1), p.owner[j] = p.owner[i], p.queue[n++] = j;
      } else if (p.steps[j] == p.steps[i] + 1 && p.owner[j] != p.owner[i]) {
        p.owner[j] = Both;
      }
    }
  }
  int share = 0;
  for (int h = 0; h < n; ++h) {
    const Cell i = p.queue[h];
    if (p.steps[i] == 0) continue;
    share += p.owner[i] == 1 ? 1 : p.owner[i] == 2 ? -1 : 0;
  }
  return share;
}

Threats Outlook::threats(const SearchBoard& board, std::uint8_t side, const std::uint16_t** counts) {
  if (!counts_) counts_ = std::make_unique<std::uint16_t[]>(GridSize * GridSize);
  std::uint16_t* n = counts_.get();
  for (int c = 1; c <= board.cols(); ++c)
    for (int r = 1; r <= board.rows(); ++r)
      n[c * GridSize + r] = board.at(c, r) == FreeLand ? std::uint16_t(board.captureIf(c, r, side)) : NoTrial;
  if (counts) *counts = n;
  Threats t;
  for (int c = 1; c <= board.cols(); ++c)
    for (int r = 1; r <= board.rows(); ++r) {
      const std::uint16_t k = n[c * GridSize + r];
      if (k == NoTrial || k == 0) continue;
      if (k > t.best) {
        t.second = t.best;
        t.best = k, t.col = c, t.row = r;
      } else if (k > t.second) {
        t.second = k;
      }
    }
  return t;
}

double Outlook::judge(const SearchBoard& board) {
  const std::uint8_t me = board.toMove(), them = otherSide(me);
  const Threats mine = threats(board, me);
  const Threats theirs = threats(board, them);
  // Quiet: the side to move stops the other side's best capture, which keeps its
  // second.
  double quiet = standing(board, me) - answered_ * theirs.second;
  if (mine.best == 0) return quiet;
  // Or it takes its own best, and the other side then takes its best.
  SearchBoard after(board);
  after.play(mine.col, mine.row);
  const Threats back = threats(after, them);
  return std::max(quiet, standing(after, me) - answered_ * back.best);
}
