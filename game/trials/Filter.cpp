#include "game/trials/Filter.h"

#include "game/trials/Space.h"

namespace trials {

namespace {

// Taking a land cuts something off only where it closes a loop: in the open area, a
// loop of cells that are neither open nor beyond the edge, through two groups of them
// around the land (groups that touch at most at a corner) that belong to one
// connected set; in a pocket, a loop of cells outside the pocket, through two groups
// of them around the land (touching by a side) that belong to one connected set
// outside it. A group that is a single cell whose other neighbours all lie on the far
// side is a set of its own: it closes no loop. So a land with at most one group
// around it that is not such a single cell cuts nothing, and keeps the count with
// nothing taken (in a pocket holding an enemy, that count less the land itself).

// A plane shifted so that bit r of column c tells about the neighbour of (c, r) in
// each direction.
struct Ring {
  Column n, ne, e, se, s, sw, w, nw;
};
inline Ring ringOf(const Plane& p, int c) {
  return {shiftedDown(p[c]), shiftedDown(p[c + 1]), p[c + 1], shiftedUp(p[c + 1]),
          shiftedUp(p[c]),   shiftedUp(p[c - 1]),   p[c - 1], shiftedDown(p[c - 1])};
}

const Column AllRows = rowSpan(0, 255);

// Counters of up to 15, one per row, held as four bit slices of a column.
struct Counter {
  Column bit[4] = {NoRows, NoRows, NoRows, NoRows};
  void add(Column x) {
    for (auto& b : bit) {
      const Column carry = b & x;
      b = b ^ x;
      x = carry;
    }
  }
};
// The rows where a <= b + 1: where b + 1 - a, that is b + ~a + 2 in five bits, has
// its sign bit clear.
inline Column atMostOneMore(const Counter& a, const Counter& b) {
  Column x[5], y[5], sum[5], carry = NoRows;
  for (int k = 0; k < 4; ++k) x[k] = b.bit[k], y[k] = without(AllRows, a.bit[k]);
  x[4] = NoRows;
  y[4] = AllRows;
  for (int k = 0; k < 5; ++k) {
    sum[k] = x[k] ^ y[k] ^ carry;
    carry = (x[k] & y[k]) | (carry & (x[k] ^ y[k]));
  }
  carry = AllRows;  // adding 2: bit 1, carried in from bit 0 which stays
  for (int k = 1; k < 5; ++k) {
    const Column t = sum[k] ^ carry;
    carry = sum[k] & carry;
    sum[k] = t;
  }
  return without(AllRows, sum[4]);
}

// The lands of column c in the open area that cut nothing. `passable` holds the open
// area and everything beyond the edge; `alone` the cells that are neither, all of
// whose eight neighbours are.
Column openLandsCuttingNothing(const Plane& passable, const Plane& alone, int c) {
  const Ring q = ringOf(passable, c);
  // Groups of the passable cells beside the land, joined through the corners: one
  // begins at a side whose neighbour side before it, with the corner between, does
  // not join it; and the whole ring passable is one group.
  Counter groups, single;
  groups.add(without(q.n, q.w & q.nw));
  groups.add(without(q.e, q.n & q.ne));
  groups.add(without(q.s, q.e & q.se));
  groups.add(without(q.w, q.s & q.sw));
  groups.add(q.n & q.e & q.s & q.w & q.ne & q.se & q.sw & q.nw);
  // As many groups of the other cells lie between them; those that are a cell alone
  // close no loop.
  const Ring a = ringOf(alone, c);
  for (const Column& x : {a.n, a.ne, a.e, a.se, a.s, a.sw, a.w, a.nw}) single.add(x);
  return atMostOneMore(groups, single);
}

// The lands of column c in a pocket that cut nothing: `outside` holds every cell not
// in a pocket, `alone` those of them whose four side neighbours are in one.
Column pocketLandsCuttingNothing(const Plane& outside, const Plane& alone, int c) {
  const Ring o = ringOf(outside, c);
  // Groups of outside cells around the land, side to side: one begins wherever the
  // cell before it in the ring is in the pocket.
  Counter groups, single;
  groups.add(without(o.n, o.nw));
  groups.add(without(o.ne, o.n));
  groups.add(without(o.e, o.ne));
  groups.add(without(o.se, o.e));
  groups.add(without(o.s, o.se));
  groups.add(without(o.sw, o.s));
  groups.add(without(o.w, o.sw));
  groups.add(without(o.nw, o.w));
  const Ring a = ringOf(alone, c);
  for (const Column& x : {a.n, a.ne, a.e, a.se, a.s, a.sw, a.w, a.nw}) single.add(x);
  return atMostOneMore(groups, single);
}

}  // namespace

bool floodOpenArea(Space& s, bool whole) {
  Filter& f = s.filter;
  const int cols = s.field.cols, rows = s.field.rows;
  const Column edgeRows = rowSpan(1, 1) | rowSpan(rows, rows);
  for (int c = 0; c < GridSize; ++c) {
    f.open[c] = NoRows;
    f.room[c] = s.cells.land[c];
    if (c < 1 || c > cols) continue;
    f.open[c] = (c == 1 || c == cols) ? s.cells.land[c] : s.cells.land[c] & edgeRows;
  }
  if (whole) flood(f.flood, f.room, f.open, cols, rows, false);
  f.openKnown = whole || floodUnlessWinding(f.flood, f.room, f.open, cols, rows, false);
  return f.openKnown;
}

int countLandsCuttingNothing(Space& s, bool always) {
  Filter& f = s.filter;
  const CellClasses& cells = s.cells;
  const int cols = s.field.cols, rows = s.field.rows;
  const Column inField = rowSpan(1, rows);
  if (!floodOpenArea(s, always)) return -1;  // corridors: nearly every land cuts something off

  bool anyPocket = false;
  for (int c = 0; c < GridSize; ++c) {
    f.pocket[c] = without(cells.land[c], f.open[c]);
    f.enemyPocket[c] = f.pocket[c] & cells.enemy[c];
    anyPocket = anyPocket || any(f.pocket[c]);
  }
  s.base = 0;
  if (anyPocket) {
    for (int c = 0; c < GridSize; ++c) f.room[c] = f.pocket[c];
    flood(f.flood, f.room, f.enemyPocket, cols, rows, true);
    for (int c = 1; c <= cols; ++c) s.base += popcount(f.enemyPocket[c]);
  }

  // Beyond the edge counts as open; a cell alone among open cells; a cell outside
  // the pockets alone among pocket cells.
  for (int c = 0; c < GridSize; ++c) {
    f.passable[c] = c < 1 || c > cols ? AllRows : f.open[c] | without(AllRows, inField);
    f.outside[c] = without(AllRows, f.pocket[c]);
    f.openAlone[c] = f.pocketAlone[c] = NoRows;
  }
  for (int c = 1; c <= cols; ++c) {
    const Ring q = ringOf(f.passable, c);
    f.openAlone[c] = without(q.n & q.ne & q.e & q.se & q.s & q.sw & q.w & q.nw, f.passable[c]);
    if (!anyPocket) continue;
    const Ring p = ringOf(f.pocket, c);
    f.pocketAlone[c] = f.outside[c] & p.n & p.e & p.s & p.w;
  }

  int left = 0;
  const std::uint16_t base = std::uint16_t(s.base);
  for (int c = 0; c < GridSize; ++c) {
    f.candidates[c] = NoRows;
    const Column tried = c >= 1 && c <= cols ? cells.tried[c] : NoRows;
    if (!any(tried)) continue;
    const Column open = tried & f.open[c];
    const Column openDone = any(open) ? open & openLandsCuttingNothing(f.passable, f.openAlone, c) : NoRows;
    forRows(openDone, [&](int r) { s.trial[c * GridSize + r] = base; });
    const Column inPocket = without(tried, f.open[c]);
    const Column withEnemy = inPocket & f.enemyPocket[c];
    forRows(without(inPocket, withEnemy), [&](int r) { s.trial[c * GridSize + r] = base; });
    const Column pocketDone = any(withEnemy) ? withEnemy & pocketLandsCuttingNothing(f.outside, f.pocketAlone, c) : NoRows;
    forRows(pocketDone, [&](int r) { s.trial[c * GridSize + r] = std::uint16_t(base - 1); });
    f.candidates[c] = without(open, openDone) | without(withEnemy, pocketDone);
    left += popcount(f.candidates[c]);
  }
  // Lands that cut something each cost a flood of what they cut off: when they are
  // many (corridors, where every land cuts the rest of its corridor off), the walks
  // cost less.
  f.lands = 0;
  for (int c = 1; c <= cols; ++c) f.lands += popcount(cells.land[c]);
  return !always && left > f.lands / 8 ? -1 : left;
}

}  // namespace trials
