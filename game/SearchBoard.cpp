#include "game/SearchBoard.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int Planes = GridSize * GridSize;
using Cell = int;  // column * 256 + row

// Where the floods have been.
enum : std::uint8_t { Unseen = 0, Open = 1, InPocket = 2 };

constexpr int Side[4] = {-1, 1, -GridSize, GridSize};
// The eight neighbours in a ring, each beside the next.
constexpr int Ring[8] = {-1, GridSize - 1, GridSize, GridSize + 1, 1, -GridSize + 1, -GridSize, -GridSize - 1};

int sideIndex(std::uint8_t side) { return side == BlueLand ? 0 : 1; }

void copyField(TGameRecord& to, const TGameRecord& from) {
  // The field and its ring, the rows beyond the ring with no land; the counts and
  // the side to move.
  const int used = (from.ColCount + 2) * GridSize;
  std::memcpy(&to.Cells[0][0], &from.Cells[0][0], std::size_t(used));
  to.ColCount = from.ColCount;
  to.RowCount = from.RowCount;
  to.BlueToMove = from.BlueToMove;
  to.BlueLands = from.BlueLands;
  to.RedLands = from.RedLands;
  to.FreeLands = from.FreeLands;
}

// Whether the lands of `side` among the eight around `i` form two or more arcs.
bool severalArcs(const std::uint8_t* cells, Cell i, std::uint8_t side) {
  int starts = 0;
  bool before = cells[i + Ring[7]] == side;
  for (const int s : Ring) {
    const bool here = cells[i + s] == side;
    starts += here && !before;
    before = here;
  }
  return starts >= 2;
}

}  // namespace

// The floods' work space, shared by the copies of a board.
struct SearchBoard::Space {
  std::uint8_t seen[Planes];
  Cell stack[Planes];
  Cell pocket[Planes];
  // The walks of captureIf: a land's mark is the stamp of the last walk that saw
  // it, and that walk's cells reached the edge when its stamp is odd.
  std::uint32_t mark[Planes];
  std::uint32_t stamp = 0;
};

void FieldRect::add(int c, int r) {
  if (empty()) {
    c0 = c1 = c;
    r0 = r1 = r;
    return;
  }
  c0 = std::min(c0, c);
  c1 = std::max(c1, c);
  r0 = std::min(r0, r);
  r1 = std::max(r1, r);
}

SearchBoard::SearchBoard(const TGameRecord& position)
    : rec_(std::make_unique<TGameRecord>()), space_(std::make_shared<Space>()) {
  std::memset(rec_->Cells, NoLand, sizeof rec_->Cells);
  copyField(*rec_, position);
  for (int c = 0; c <= cols() + 1; ++c)
    for (int r = rows() + 2; r < GridSize; ++r) rec_->Cells[c][r] = NoLand;
}

SearchBoard::SearchBoard(const SearchBoard& board, const FieldRect& window)
    : rec_(new TGameRecord), space_(board.space_) {
  TGameRecord& G = *rec_;
  G.ColCount = std::uint8_t(window.width());
  G.RowCount = std::uint8_t(window.height());
  G.BlueToMove = board.rec_->BlueToMove;
  // The ring and the rows beyond it with no land.
  std::memset(&G.Cells[0][0], NoLand, std::size_t((cols() + 2) * GridSize));
  int count[4] = {0, 0, 0, 0};
  for (int c = 1; c <= cols(); ++c) {
    std::memcpy(&G.Cells[c][1], &board.rec_->Cells[window.c0 + c - 1][window.r0], std::size_t(rows()));
    for (int r = 1; r <= rows(); ++r) ++count[G.Cells[c][r]];
  }
  G.BlueLands = std::uint16_t(count[BlueLand]);
  G.RedLands = std::uint16_t(count[RedLand]);
  G.FreeLands = std::uint16_t(count[FreeLand]);
}

SearchBoard::SearchBoard(const SearchBoard& other) : rec_(new TGameRecord), space_(other.space_) {
  copyFrom(other);
}

SearchBoard::~SearchBoard() = default;

void SearchBoard::ownSpace() { space_ = std::make_shared<Space>(); }

void SearchBoard::copyFrom(const SearchBoard& other) {
  // Columns beyond the ring are never read: neighbours of field cells lie in the ring.
  copyField(*rec_, *other.rec_);
  pocketMayStand_[0] = other.pocketMayStand_[0];
  pocketMayStand_[1] = other.pocketMayStand_[1];
  standing_[0] = other.standing_[0];
  standing_[1] = other.standing_[1];
}

int SearchBoard::play(int c, int r) {
  TGameRecord& G = *rec_;
  const std::uint8_t mover = toMove(), enemy = otherSide(mover);
  const Cell i = c * GridSize + r;
  standing_[0] = standing_[1] = -1;
  changed_ = {};
  changed_.add(c, r);
  G.Cells[c][r] = mover;
  (mover == BlueLand ? G.BlueLands : G.RedLands) += 1;
  G.FreeLands -= 1;
  int taken = 0;
  if (pocketMayStand_[sideIndex(mover)] || (severalArcs(&G.Cells[0][0], i, mover) && enclosesNew(i, mover))) {
    taken = capture(mover);
    pocketMayStand_[sideIndex(mover)] = false;  // every such pocket is taken now
  }
  // The other side takes a pocket with its next move if this land lies in its
  // enclosure; lands taken may leave such pockets anywhere.
  if (taken > 0)
    pocketMayStand_[sideIndex(enemy)] = true;
  else if (!pocketMayStand_[sideIndex(enemy)])
    pocketMayStand_[sideIndex(enemy)] = enclosedBy(i, enemy);
  G.BlueToMove ^= 1;
  return taken;
}

bool SearchBoard::enclosesNew(int i, std::uint8_t side) const {
  const std::uint8_t* cells = &rec_->Cells[0][0];
  Space& sp = *space_;
  if (sp.stamp >= 0xFFFFFFF0u) std::memset(sp.mark, 0, sizeof sp.mark), sp.stamp = 0;
  const std::uint32_t first = sp.stamp + 1;  // every mark of this call is at least this
  for (const int s : Side) {
    const Cell n0 = i + s;
    if (cells[n0] == side || cells[n0] == NoLand || sp.mark[n0] >= first) continue;
    const std::uint32_t walk = (sp.stamp + 2) & ~1u, open = walk + 1;
    sp.stamp = open;
    int n = 0, seen = 0;
    bool edge = false;
    sp.mark[n0] = walk;
    sp.stack[n++] = n0;
    while (n > 0 && !edge) {
      const Cell x = sp.stack[--n];
      sp.pocket[seen++] = x;
      for (const int d : Side) {
        const Cell y = x + d;
        const std::uint8_t v = cells[y];
        if (v == side) continue;
        if (v == NoLand || (sp.mark[y] >= first && sp.mark[y] != walk)) {
          edge = true;  // the edge, or a walk that found it
          break;
        }
        if (sp.mark[y] == walk) continue;
        sp.mark[y] = walk;
        sp.stack[n++] = y;
      }
    }
    if (!edge) return true;
    // This walk's lands reach the edge: a later walk that meets one does too.
    for (int k = 0; k < seen; ++k) sp.mark[sp.pocket[k]] = open;
    for (int k = 0; k < n; ++k) sp.mark[sp.stack[k]] = open;
  }
  return false;
}

int SearchBoard::captureIf(int c, int r, std::uint8_t side) const {
  std::uint8_t* cells = &rec_->Cells[0][0];
  const Cell i = c * GridSize + r;
  const int k = sideIndex(side);
  SearchBoard& self = const_cast<SearchBoard&>(*this);
  if (pocketMayStand_[k] && standing_[k] < 0) {
    // What the pockets that stand take with any move.
    standing_[k] = self.capture(side, false);
    pocketMayStand_[k] = standing_[k] > 0;
  }
  const int base = pocketMayStand_[k] ? standing_[k] : 0;
  // A land inside such a pocket changes it: the whole count anew.
  if (base > 0 && enclosedBy(i, side)) {
    cells[i] = side;
    const int n = self.capture(side, false);
    cells[i] = FreeLand;
    return n;
  }
  if (!severalArcs(cells, i, side)) return base;
  cells[i] = side;
  // The land encloses something new only if a walk from one of its neighbours,
  // over lands that are not `side`'s, finds no edge.
  const bool encloses = enclosesNew(i, side);
  const int n = encloses ? self.capture(side, false) : base;
  cells[i] = FreeLand;
  return n;
}

int SearchBoard::takePockets() {
  const std::uint8_t mover = toMove();
  standing_[0] = standing_[1] = -1;
  changed_ = {};
  if (!pocketMayStand_[sideIndex(mover)]) return 0;
  const int taken = capture(mover);
  pocketMayStand_[sideIndex(mover)] = false;
  if (taken > 0) pocketMayStand_[sideIndex(otherSide(mover))] = true;
  return taken;
}

bool SearchBoard::enclosedBy(int cell, std::uint8_t side) const {
  const std::uint8_t* cells = &rec_->Cells[0][0];
  // Most lands see the edge along a row or a column.
  for (const int s : Side) {
    Cell j = cell + s;
    while (cells[j] != side && cells[j] != NoLand) j += s;
    if (cells[j] == NoLand) return false;
  }
  // Else a flood of side steps over the lands that are not `side`'s.
  const int cols = rec_->ColCount;
  std::uint8_t* seen = space_->seen;
  Cell* stack = space_->stack;
  std::memset(seen, Unseen, std::size_t((cols + 2) * GridSize));
  int n = 0;
  seen[cell] = Open;
  stack[n++] = cell;
  while (n > 0) {
    const Cell x = stack[--n];
    for (const int s : Side) {
      const Cell j = x + s;
      if (cells[j] == NoLand) return false;  // the edge
      if (cells[j] != side && seen[j] == Unseen) seen[j] = Open, stack[n++] = j;
    }
  }
  return true;
}

void SearchBoard::findPockets() {
  for (const std::uint8_t side : {BlueLand, RedLand}) {
    standing_[sideIndex(side)] = capture(side, false);
    pocketMayStand_[sideIndex(side)] = standing_[sideIndex(side)] > 0;
  }
}

int SearchBoard::capture(std::uint8_t mover, bool take) {
  TGameRecord& G = *rec_;
  std::uint8_t* cells = &G.Cells[0][0];
  const int cols = G.ColCount, rows = G.RowCount;
  const std::uint8_t enemy = otherSide(mover);
  std::uint8_t* seen = space_->seen;
  Cell* stack = space_->stack;
  Cell* pocket = space_->pocket;
  std::memset(seen, Unseen, std::size_t((cols + 2) * GridSize));
  const auto passable = [&](Cell i) { return cells[i] != mover && cells[i] != NoLand; };

  // The open area: every land that is not the mover's and reaches the edge in side
  // steps over such lands.
  int n = 0;
  const auto reach = [&](Cell i) {
    if (passable(i) && seen[i] == Unseen) seen[i] = Open, stack[n++] = i;
  };
  for (int cc = 1; cc <= cols; ++cc) reach(cc * GridSize + 1), reach(cc * GridSize + rows);
  for (int rr = 2; rr < rows; ++rr) reach(GridSize + rr), reach(cols * GridSize + rr);
  while (n > 0) {
    const Cell i = stack[--n];
    for (const int s : Side) reach(i + s);
  }

  // Every pocket of the rest, joined corner to corner, that holds an enemy land.
  int taken = 0;
  for (int cc = 2; cc < cols; ++cc)
    for (int rr = 2; rr < rows; ++rr) {
      const Cell i0 = cc * GridSize + rr;
      if (cells[i0] != enemy || seen[i0] != Unseen) continue;
      int size = 0;
      seen[i0] = InPocket;
      stack[n++] = i0;
      while (n > 0) {
        const Cell i = stack[--n];
        pocket[size++] = i;
        for (const int s : Ring) {
          const Cell j = i + s;
          if (passable(j) && seen[j] == Unseen) seen[j] = InPocket, stack[n++] = j;
        }
      }
      taken += size;
      if (!take) continue;
      for (int k = 0; k < size; ++k) {
        changed_.add(pocket[k] / GridSize, pocket[k] % GridSize);
        std::uint8_t& v = cells[pocket[k]];
        if (v == enemy)
          (enemy == BlueLand ? G.BlueLands : G.RedLands) -= 1;
        else
          G.FreeLands -= 1;
        v = mover;
      }
      (mover == BlueLand ? G.BlueLands : G.RedLands) += std::uint16_t(size);
    }
  return taken;
}
