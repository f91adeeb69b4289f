#include "game/Appraisal.h"

#include <algorithm>

namespace {

constexpr int Planes = GridSize * GridSize;
using Cell = int;

// How much a free land in the open counts at most (a land held counts 1), and from
// what lead in the race to the edge it counts that much.
constexpr double OpenWeight = 0.5;
constexpr double RaceLead = 2;

// Per cell and side (0 blue, 1 red): the fewest free lands on a path of side steps
// from the cell to the edge over the side's own lands and free lands, the cell itself
// included. Unreachable: the cell is the other side's, or enclosed by it.
constexpr std::uint16_t Unreached = Appraisal::Unreached;
std::uint16_t reach[2][Planes];
Cell deque[2 * Planes];

void raceToEdge(const TGameRecord& G, std::uint8_t side, std::uint16_t* dist, const std::uint16_t* beyond) {
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t enemy = side == BlueLand ? RedLand : BlueLand;
  std::fill(dist, dist + (cols + 2) * GridSize, Unreached);
  // A 0-1 walk: own lands cost nothing and go to the front, free lands to the back.
  int head = Planes, tail = Planes;
  const auto relax = [&](Cell i, int base) {
    const std::uint8_t v = cells[i];
    if (v == enemy || v == NoLand) return;
    const int cost = v == FreeLand ? 1 : 0;
    if (base + cost >= dist[i]) return;
    dist[i] = std::uint16_t(base + cost);
    if (cost == 0)
      deque[--head] = i;
    else
      deque[tail++] = i;
  };
  // The lands of the border start from what lies beyond them.
  const auto start = [&](Cell i) {
    for (const int s : {-1, 1, -GridSize, GridSize}) {
      const Cell j = i + s;
      if (cells[j] != NoLand) continue;
      const std::uint16_t from = beyond ? beyond[j] : 0;
      if (from != Unreached) relax(i, from);
    }
  };
  for (int c = 1; c <= cols; ++c) start(c * GridSize + 1), start(c * GridSize + rows);
  for (int r = 2; r < rows; ++r) start(GridSize + r), start(cols * GridSize + r);
  while (head < tail) {
    const Cell i = deque[head++];
    const int d = dist[i];
    relax(i - 1, d), relax(i + 1, d), relax(i - GridSize, d), relax(i + GridSize, d);
  }
}

// The eight lines, each direction's opposite at 7 - d.
constexpr int Line[8] = {-GridSize - 1, -1, GridSize - 1, -GridSize, GridSize, -GridSize + 1, 1, GridSize + 1};
// Per direction and free land: what the line first meets (+1 blue, -1 red, 0 the
// edge), and how many free lands lie before it.
std::int8_t hit[8][Planes];
std::uint8_t run[8][Planes];

std::int8_t valueOf(std::uint8_t code) { return code == BlueLand ? 1 : code == RedLand ? -1 : 0; }

void findLines(const TGameRecord& G) {
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  for (int d = 0; d < 8; ++d) {
    const int step = Line[d];
    const auto one = [&](Cell i) {
      const Cell j = i + step;
      if (cells[j] != FreeLand) {
        hit[d][i] = valueOf(cells[j]);
        run[d][i] = 0;
      } else {
        hit[d][i] = hit[d][j];
        run[d][i] = std::uint8_t(run[d][j] + 1);
      }
    };
    // Each land after the one it looks at.
    if (step > 0) {
      for (int c = cols; c >= 1; --c)
        for (int r = rows; r >= 1; --r) one(c * GridSize + r);
    } else {
      for (int c = 1; c <= cols; ++c)
        for (int r = 1; r <= rows; ++r) one(c * GridSize + r);
    }
  }
}

bool unreached(Cell i, std::uint8_t side) { return reach[side == BlueLand ? 0 : 1][i] == Unreached; }

}  // namespace

void Appraisal::of(const SearchBoard& board, bool lines, const Surroundings* around) {
  const TGameRecord& G = board.record();
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  raceToEdge(G, BlueLand, reach[0], around ? around->race[0] : nullptr);
  raceToEdge(G, RedLand, reach[1], around ? around->race[1] : nullptr);
  if (lines) findLines(G);

  const double span = RaceLead;
  double held = 0, open = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const Cell i = c * GridSize + r;
      // A land that a side cannot reach is the other side's, or enclosed by it.
      const bool byBlue = reach[1][i] == Unreached, byRed = reach[0][i] == Unreached;
      switch (cells[i]) {
        case BlueLand: held += byRed ? -1 : 1; break;
        case RedLand: held += byBlue ? 1 : -1; break;
        default:
          if (byBlue != byRed)
            held += byBlue ? 1 : -1;
          else if (!byBlue)
            open += std::clamp((int(reach[1][i]) - int(reach[0][i])) / span, -1.0, 1.0);
      }
    }
  margin_ = held + open * OpenWeight;
}

double Appraisal::lineGain(int c, int r, std::uint8_t side) const {
  const Cell i = c * GridSize + r;
  const std::uint8_t them = side == BlueLand ? RedLand : BlueLand;
  // Inside an enclosure the land is counted already, for the side that holds it.
  const bool mine = unreached(i, them), theirs = unreached(i, side);
  if (mine || theirs) return mine && !theirs ? 0 : theirs && !mine ? -2 : -1;
  const int s = side == BlueLand ? 1 : -1;
  const double w = OpenWeight / 8;
  // The land itself: from its share of the open ground to a land held.
  int seen = 0;
  for (int d = 0; d < 8; ++d) seen += hit[d][i];
  double gain = s - seen * w;
  // The free lands along each line now see this land instead of what lay beyond it.
  for (int d = 0; d < 8; ++d) gain += double(run[d][i]) * (s - hit[7 - d][i]) * w;
  return gain * s;
}

std::uint16_t Appraisal::race(std::uint8_t side, int c, int r) const {
  return reach[side == BlueLand ? 0 : 1][c * GridSize + r];
}

bool Appraisal::enclosedBy(int c, int r, std::uint8_t side) const {
  return unreached(c * GridSize + r, side == BlueLand ? RedLand : BlueLand);
}
