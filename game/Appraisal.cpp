#include "game/Appraisal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

constexpr int GridCells = GridSize * GridSize;
using Cell = int;

// How much a free land in the open counts at most (a land held counts 1), and from
// what lead in the race to the edge it counts that much.
constexpr double OpenWeight = 0.5;
constexpr double RaceLead = 2;

// How much less a land of a group hemmed in counts for its side, by the free lands
// beside the group: one, two, three. Against the rivals on 64 x 64 "Medium" lost
// every game by some 2 600 lands without it and the fights below, and won every game
// with both; without this part of them it won by half as much.
constexpr double HemmedShare[4] = {0, 0.8, 0.4, 0.1};
constexpr int HemmedAt = 3;

constexpr std::uint16_t Unreached = Appraisal::Unreached;

// The eight lines, each direction's opposite at 7 - d.
constexpr int Line[8] = {-GridSize - 1, -1, GridSize - 1, -GridSize, GridSize, -GridSize + 1, 1, GridSize + 1};

std::int8_t valueOf(std::uint8_t code) { return code == BlueLand ? 1 : code == RedLand ? -1 : 0; }

int sideIndex(std::uint8_t side) { return side == BlueLand ? 0 : 1; }

}  // namespace

struct Appraisal::Planes {
  // Per side (0 blue, 1 red) and cell: the race to the edge.
  std::uint16_t reach[2][GridCells];
  // Per direction and free land: what the line first meets (+1 blue, -1 red, 0 the
  // edge), and how many free lands lie before it.
  std::int8_t hit[8][GridCells];
  std::uint8_t run[8][GridCells];
  // The walk's lands waiting: those at the current distance toward the front, the
  // next distance toward the back; and the border's lands with where they start.
  Cell deque[2 * GridCells];
  std::vector<std::pair<std::uint16_t, Cell>> starts;
  // The walk of the groups: per cell, -1 once a land was reached, else the number
  // of the last group that counted it as a free land beside it.
  int seen[GridCells];
  Cell group[GridCells];
  std::vector<Cell> beside;
};

Appraisal::Appraisal() : planes_(std::make_unique<Planes>()) {}
Appraisal::~Appraisal() = default;

// The race for `side`: a walk by side steps over the side's lands (which cost
// nothing) and free lands (which cost one), from the border, where each land starts
// from what lies beyond it. The lands waiting are kept in order of distance: those
// at the distance being walked at the front, the next one at the back, and the
// border's lands join when the walk reaches their distance.
void Appraisal::raceToEdge(const TGameRecord& G, std::uint8_t side, const std::uint16_t* beyond) {
  Planes& p = *planes_;
  std::uint16_t* dist = p.reach[sideIndex(side)];
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t enemy = otherSide(side);
  std::fill(dist, dist + (cols + 2) * GridSize, Unreached);
  const auto cost = [&](Cell i) { return cells[i] == FreeLand ? 1 : 0; };

  p.starts.clear();
  const auto start = [&](Cell i) {
    if (cells[i] == enemy) return;
    for (const int s : {-1, 1, -GridSize, GridSize}) {
      const Cell j = i + s;
      if (cells[j] != NoLand) continue;
      const std::uint16_t from = beyond ? beyond[j] : 0;
      if (from != Unreached) p.starts.push_back({std::uint16_t(from + cost(i)), i});
    }
  };
  for (int c = 1; c <= cols; ++c) start(c * GridSize + 1), start(c * GridSize + rows);
  for (int r = 2; r < rows; ++r) start(GridSize + r), start(cols * GridSize + r);
  std::sort(p.starts.begin(), p.starts.end());

  int head = GridCells, tail = GridCells;
  const auto relax = [&](Cell i, int base) {
    const std::uint8_t v = cells[i];
    if (v == enemy || v == NoLand) return;
    const int d = base + cost(i);
    if (d >= dist[i]) return;
    dist[i] = std::uint16_t(d);
    if (d == base)
      p.deque[--head] = i;
    else
      p.deque[tail++] = i;
  };
  std::size_t next = 0;
  for (;;) {
    // The border's lands that start no farther than the front.
    while (next < p.starts.size() && (head == tail || p.starts[next].first <= dist[p.deque[head]])) {
      const auto [d, i] = p.starts[next++];
      if (d < dist[i]) {
        dist[i] = d;
        p.deque[--head] = i;
      }
    }
    if (head == tail) break;
    const Cell i = p.deque[head++];
    const int d = dist[i];
    relax(i - 1, d), relax(i + 1, d), relax(i - GridSize, d), relax(i + GridSize, d);
  }
}

void Appraisal::findLines(const TGameRecord& G) {
  Planes& p = *planes_;
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  for (int d = 0; d < 8; ++d) {
    const int step = Line[d];
    std::int8_t* hit = p.hit[d];
    std::uint8_t* run = p.run[d];
    const auto one = [&](Cell i) {
      const Cell j = i + step;
      if (cells[j] != FreeLand) {
        hit[i] = valueOf(cells[j]);
        run[i] = 0;
      } else {
        hit[i] = hit[j];
        run[i] = std::uint8_t(run[j] + 1);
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

void Appraisal::of(const SearchBoard& board, bool lines, const Surroundings* around) {
  const TGameRecord& G = board.record();
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  raceToEdge(G, BlueLand, around ? around->race[0] : nullptr);
  raceToEdge(G, RedLand, around ? around->race[1] : nullptr);
  if (lines) findLines(G);

  const std::uint16_t* blue = planes_->reach[0];
  const std::uint16_t* red = planes_->reach[1];
  double held = 0, open = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const Cell i = c * GridSize + r;
      // A land that a side cannot reach is the other side's, or enclosed by it.
      const bool byBlue = red[i] == Unreached, byRed = blue[i] == Unreached;
      switch (cells[i]) {
        case BlueLand: held += byRed ? -1 : 1; break;
        case RedLand: held += byBlue ? 1 : -1; break;
        default:
          if (byBlue != byRed)
            held += byBlue ? 1 : -1;
          else if (!byBlue)
            open += std::clamp((int(red[i]) - int(blue[i])) / RaceLead, -1.0, 1.0);
      }
    }
  margin_ = held + open * OpenWeight - hemmedIn(G, lines);
}

// Blue's lands in groups hemmed in, less red's, each by its share; with `list`, the
// free lands beside those groups are kept for hemmedLands.
double Appraisal::hemmedIn(const TGameRecord& G, bool list) {
  Planes& p = *planes_;
  const std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  std::fill(p.seen, p.seen + (cols + 2) * GridSize, 0);
  if (list) hemmed_.clear();
  double weak = 0;
  int groups = 0;
  for (int c = 1; c <= cols; ++c)
    for (int r = 1; r <= rows; ++r) {
      const Cell first = c * GridSize + r;
      const std::uint8_t v = cells[first];
      if ((v != BlueLand && v != RedLand) || p.seen[first] != 0) continue;
      ++groups;
      p.beside.clear();
      bool edge = false;
      int n = 0;
      p.seen[first] = -1, p.group[n++] = first;
      for (int h = 0; h < n; ++h) {
        const Cell i = p.group[h];
        const int ci = i / GridSize, ri = i % GridSize;
        edge = edge || ci == 1 || ci == cols || ri == 1 || ri == rows;
        for (const int s : {-1, 1, -GridSize, GridSize}) {
          const Cell j = i + s;
          if (cells[j] == v && p.seen[j] == 0) {
            p.seen[j] = -1, p.group[n++] = j;
          } else if (cells[j] == FreeLand && p.seen[j] != groups) {
            p.seen[j] = groups;
            p.beside.push_back(j);
          }
        }
      }
      const int free = int(p.beside.size());
      if (edge || free == 0 || free > HemmedAt) continue;
      weak += valueOf(v) * HemmedShare[free] * n;
      if (list)
        for (const Cell j : p.beside) hemmed_.push_back({j / GridSize, j % GridSize, double(n) / (free * free)});
    }
  if (list)
    std::stable_sort(hemmed_.begin(), hemmed_.end(), [](const HemmedLand& x, const HemmedLand& y) {
      if (x.urgency != y.urgency) return x.urgency > y.urgency;
      return x.col != y.col ? x.col < y.col : x.row < y.row;
    });
  return weak;
}

double Appraisal::lineGain(int c, int r, std::uint8_t side) const {
  const Planes& p = *planes_;
  const Cell i = c * GridSize + r;
  const std::uint8_t them = otherSide(side);
  // Inside an enclosure the land is counted already, for the side that holds it.
  const bool mine = enclosedBy(c, r, side), theirs = enclosedBy(c, r, them);
  if (mine || theirs) return mine && !theirs ? 0 : theirs && !mine ? -2 : -1;
  const int s = side == BlueLand ? 1 : -1;
  const double w = OpenWeight / 8;
  // The land itself: from its share of the open ground to a land held.
  int seen = 0;
  for (int d = 0; d < 8; ++d) seen += p.hit[d][i];
  double gain = s - seen * w;
  // The free lands along each line now see this land instead of what lay beyond it.
  for (int d = 0; d < 8; ++d) gain += double(p.run[d][i]) * (s - p.hit[7 - d][i]) * w;
  return gain * s;
}

std::uint16_t Appraisal::race(std::uint8_t side, int c, int r) const {
  return planes_->reach[sideIndex(side)][c * GridSize + r];
}

bool Appraisal::enclosedBy(int c, int r, std::uint8_t side) const {
  // The other side cannot join the land to the edge.
  return planes_->reach[1 - sideIndex(side)][c * GridSize + r] == Unreached;
}
