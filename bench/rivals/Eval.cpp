/*
 * Values a position by trial moves and a flood. Each candidate land is tried through the board's
 * gain, its yield is priced as a Capture, and the sorted list gives the best one or two; a flood
 * from every land at once shares out the open field. evaluate weighs these together. The buffers
 * are kept per thread and reused, so their contents last only until the next call that fills them.
 */
#include "bench/rivals/Eval.h"

#include <algorithm>
#include <cstdint>

namespace rivals {

namespace {

struct Scratch {
  std::vector<int> queue;
  std::vector<std::uint8_t> owner;  // 0 unreached, Blue, Red, 3 both at once
  std::vector<int> dist;
  std::vector<std::uint8_t> mark;
  std::vector<Capture> caps;
};
thread_local Scratch work;

bool touchesTwo(const Board& b, int i, int side) {
  const int s = b.stride();
  int n = 0;
  for (int x : {i - s - 1, i - s, i - s + 1, i - 1, i + 1, i + s - 1, i + s, i + s + 1}) n += b.cell(x) == side;
  return n >= 2;
}

}  // namespace

Capture captureAt(const Board& b, int i, int side) {
  Capture c;
  c.land = i;
  c.taken = std::max(0, b.gain(i, side));
  c.walled = b.lastWalled();
  c.value = c.walled;
  if (c.taken == 0) return c;
  const int enemy = other(side);
  // gain has put the board back, so cells and pockets read here are those before the move. An
  // enemy land counts 2, lost there and won here: a pocket of one enemy land and two open free
  // lands gives 2 + 1 + 1 = 4.
  for (int x : b.lastTaken()) {
    const int code = b.cell(x);
    if (code == enemy) c.value += 2;
    else {
      if (!b.walledIn(side, x)) c.value += 1;
      if (b.walledIn(enemy, x)) c.value += 1;
    }
  }
  return c;
}

void captures(const Board& b, int side, std::vector<Capture>& out) {
  out.clear();
  const bool pending = b.pendingFor(side);
  bool pendingSeen = false;
  for (int i = b.first(); i <= b.last(); ++i) {
    if (b.cell(i) != Free) continue;
    const bool wall = touchesTwo(b, i, side);
    // Any move takes a pending pocket, so the first free land touching fewer than two own lands is
    // tried on behalf of the others like it.
    if (!wall && !(pending && !pendingSeen)) continue;
    const Capture c = captureAt(b, i, side);
    if (!wall) pendingSeen = true;
    if (c.value > 0) out.push_back(c);
  }
  std::stable_sort(out.begin(), out.end(), [](const Capture& a, const Capture& c) { return a.value > c.value; });
}

Capture bestCapture(const Board& b, int side) {
  captures(b, side, work.caps);
  return work.caps.empty() ? Capture{} : work.caps.front();
}

void bestTwo(const Board& b, int side, double& first, double& second) {
  std::vector<Capture>& caps = work.caps;
  captures(b, side, caps);
  first = second = 0;
  if (caps.empty()) return;
  first = caps.front().value;
  // The second threat must survive the other side's answer at the first land: a
  // capture whose lands the first does not take (a different pocket).
  const int firstLand = caps.front().land;
  // The per-thread list still holds the last land captures tried, so the first is tried again; its
  // lands are marked because the trials below overwrite that list.
  b.gain(firstLand, side);
  std::vector<std::uint8_t>& mark = work.mark;
  mark.assign(std::size_t(b.size()), 0);
  for (int x : b.lastTaken()) mark[x] = 1;
  for (std::size_t k = 1; k < caps.size(); ++k) {
    if (caps[k].land == firstLand) continue;
    b.gain(caps[k].land, side);
    bool shared = false;
    for (int x : b.lastTaken())
      if (mark[x]) {
        shared = true;
        break;
      }
    // With values 6, 6 and 3, the first two closing the same pocket, second becomes 3. A capture
    // that only walls in free lands takes none, so it shares nothing.
    if (!shared) {
      second = caps[k].value;
      return;
    }
  }
}

Standing standing(const Board& b) {
  Standing st;
  Scratch& w = work;
  const int n = b.size();
  w.owner.assign(std::size_t(n), 0);
  w.dist.assign(std::size_t(n), -1);
  w.queue.clear();
  st.lands[Blue] = b.lands(Blue);
  st.lands[Red] = b.lands(Red);
  for (int i = b.first(); i <= b.last(); ++i) {
    const int code = b.cell(i);
    if (code == Blue || code == Red) {
      w.owner[i] = std::uint8_t(code);
      w.dist[i] = 0;
      w.queue.push_back(i);
    } else if (code == Free) {
      const bool wb = b.walledIn(Blue, i), wr = b.walledIn(Red, i);
      if (wb) ++st.walled[Blue];
      if (wr) ++st.walled[Red];
      if (wb || wr) w.dist[i] = -2;  // not part of the open field
    }
  }
  const int s = b.stride();
  // The queue runs in order of distance, so a tie is settled before the cell passes its owner on.
  // With three free lands in a row between blue and red, each side is nearer to one and the middle
  // counts for neither.
  for (std::size_t k = 0; k < w.queue.size(); ++k) {
    const int x = w.queue[k];
    for (int y : {x - 1, x + 1, x - s, x + s}) {
      if (b.cell(y) != Free || w.dist[y] == -2) continue;
      if (w.dist[y] == -1) {
        w.dist[y] = w.dist[x] + 1;
        w.owner[y] = w.owner[x];
        w.queue.push_back(y);
      } else if (w.dist[y] == w.dist[x] + 1 && w.owner[y] != w.owner[x]) {
        w.owner[y] = 3;
      }
    }
  }
  for (int i = b.first(); i <= b.last(); ++i)
    if (b.cell(i) == Free && w.dist[i] > 0 && (w.owner[i] == Blue || w.owner[i] == Red)) ++st.nearer[w.owner[i]];
  return st;
}

double evaluate(const Board& b, int side, const Weights& w) {
  const int enemy = other(side);
  if (b.over()) return 1000.0 * (b.lands(side) - b.lands(enemy));
  const Standing st = standing(b);
  double e = (st.lands[side] + st.walled[side]) - (st.lands[enemy] + st.walled[enemy]);
  e += w.influence * (st.nearer[side] - st.nearer[enemy]);
  const int mover = b.toMove();
  const int waiter = other(mover);
  const Capture now = bestCapture(b, mover);
  double first = 0, second = 0;
  bestTwo(b, waiter, first, second);
  // Seen from the mover, then negated for the waiter. With the default weights, a best capture of
  // 4 against threats of 6 and 3 gives 3.6 - 2.1 - 0.9 = 0.6.
  const double forMover = w.toMove * now.value - w.waiting * first - w.second * second;
  e += mover == side ? forMover : -forMover;
  return e;
}

void landsNear(const Board& b, int radius, std::vector<int>& out) {
  out.clear();
  std::vector<std::uint8_t>& mark = work.mark;
  mark.assign(std::size_t(b.size()), 0);
  const int cols = b.cols(), rows = b.rows();
  for (int i = b.first(); i <= b.last(); ++i) {
    const int code = b.cell(i);
    if (code != Blue && code != Red) continue;
    const int c = b.col(i), r = b.row(i);
    for (int rr = std::max(1, r - radius); rr <= std::min(rows, r + radius); ++rr)
      for (int cc = std::max(1, c - radius); cc <= std::min(cols, c + radius); ++cc) mark[b.at(cc, rr)] = 1;
  }
  for (int i = b.first(); i <= b.last(); ++i)
    if (mark[i] && b.cell(i) == Free) out.push_back(i);
  // Falls back to the whole field, so out stays empty only when no land is free.
  if (out.empty())
    for (int i = b.first(); i <= b.last(); ++i)
      if (b.cell(i) == Free) out.push_back(i);
}

}  // namespace rivals
