#include "bench/rivals/Board.h"

#include <algorithm>
#include <cstdint>

namespace rivals {

namespace {

// Work space of the floods, one per thread; a stamp per cell tells what the current
// flood has seen, so nothing is cleared between floods (the stamps never run out).
struct Scratch {
  std::vector<std::uint64_t> seen;   // stamp of the flood that saw the cell
  std::vector<std::uint8_t> by;      // which of the cut searches saw it
  std::vector<std::uint64_t> cut;    // stamp: walled in by the move being resolved
  std::uint64_t stamp = 0;
  std::vector<int> searches[4];
  std::vector<int> pocket;
  std::vector<int> taken;
  std::vector<int> seeds;
  int walled = 0;  // free lands the move walls in without taking them

  void fit(int n) {
    if (int(seen.size()) < n) {
      seen.resize(std::size_t(n), 0);
      by.resize(std::size_t(n), 0);
      cut.resize(std::size_t(n), 0);
    }
  }
  std::uint64_t next() { return ++stamp; }
};

thread_local Scratch work;

}  // namespace

Board::Board(int cols, int rows) : cols_(cols), rows_(rows), stride_(cols + 2) {
  const int n = (cols + 2) * (rows + 2);
  cell_.assign(std::size_t(n), Ring);
  enc_.assign(std::size_t(n), 0);
  parent_.resize(std::size_t(n));
  for (int r = 1; r <= rows; ++r)
    for (int c = 1; c <= cols; ++c) cell_[at(c, r)] = Free;
  settle();
}

Board Board::plainStart(int cols, int rows) {
  Board b(cols, rows);
  const int cx = cols / 2, cy = rows / 2;
  b.put(b.at(cx, cy), Blue);
  b.put(b.at(cx + 1, cy), Red);
  b.put(b.at(cx + 1, cy + 1), Blue);
  b.put(b.at(cx, cy + 1), Red);
  b.settle();
  return b;
}

void Board::put(int i, std::uint8_t code) { cell_[i] = code; }

void Board::settle() {
  last_ = -1;
  count_[Blue] = count_[Red] = count_[Free] = 0;
  for (int i = first(); i <= last(); ++i)
    if (cell_[i] != Ring) ++count_[cell_[i]];
  rebuildSide(Blue);
  rebuildSide(Red);
}

int Board::find(int i) const {
  int root = i;
  while (parent_[root] != root) root = parent_[root];
  while (parent_[i] != root) {
    const int up = parent_[i];
    parent_[i] = root;
    i = up;
  }
  return root;
}

void Board::join(int a, int b) {
  a = find(a);
  b = find(b);
  if (a != b) parent_[std::max(a, b)] = std::min(a, b);
}

void Board::joinAround(int i) {
  const int s = stride_;
  const int side = cell_[i];
  const int around[8] = {i - s - 1, i - s, i - s + 1, i - 1, i + 1, i + s - 1, i + s, i + s + 1};
  for (int n : around)
    if (cell_[n] == side) join(i, n);
}

// The walled-in cells of side s found again from the edge, its walls joined again,
// and the enemy lands inside them noted: after a capture took lands of s.
void Board::rebuildSide(int s) {
  Scratch& w = work;
  w.fit(size());
  const std::uint64_t stamp = w.next();
  std::vector<int>& todo = w.pocket;
  todo.clear();
  const int st = stride_;
  for (int i = first(); i <= last(); ++i) {
    if (cell_[i] == Ring) continue;
    enc_[i] &= std::uint8_t(~s);
    if (cell_[i] != s && onEdge(i)) {
      w.seen[i] = stamp;
      todo.push_back(i);
    }
  }
  for (std::size_t k = 0; k < todo.size(); ++k) {
    const int x = todo[k];
    for (int n : {x - 1, x + 1, x - st, x + st})
      if (cell_[n] != Ring && cell_[n] != s && w.seen[n] != stamp) {
        w.seen[n] = stamp;
        todo.push_back(n);
      }
  }
  pending_[s].clear();
  for (int i = first(); i <= last(); ++i) {
    const int code = cell_[i];
    if (code == Ring) continue;
    if (code == s) {
      parent_[i] = i;
      for (int n : {i - st - 1, i - st, i - st + 1, i - 1})
        if (cell_[n] == s) join(i, n);
    } else if (w.seen[i] != stamp) {
      enc_[i] |= std::uint8_t(s);
      if (code == other(s)) pending_[s].push_back(i);
    }
  }
}

const std::vector<int>& Board::lastTaken() const { return work.taken; }
int Board::lastWalled() const { return work.walled; }

int Board::gain(int i, int side) const {
  if (cell_[i] != Free) return -1;
  return const_cast<Board*>(this)->resolve(i, side, false);
}

int Board::play(int i) {
  const int p = toMove_;
  const int q = other(p);
  const int taken = resolve(i, p, true);
  toMove_ = q;
  last_ = i;
  return taken;
}

// Puts a land of p on free cell v and finds what it takes. With `apply` the land
// stays, the pockets change hands and every record of the board follows; without,
// the board is left as it was and only the count (and lastTaken) tell.
int Board::resolve(int v, int p, bool apply) {
  Scratch& w = work;
  w.fit(size());
  const int q = other(p);
  const int st = stride_;
  const bool inside = walledIn(p, v);  // v lies in a pocket p has already walled in

  cell_[v] = std::uint8_t(p);
  const std::uint8_t encV = enc_[v];
  enc_[v] &= std::uint8_t(~p);

  // Does v close a loop of p's walls? Around v, the side neighbours that are not p's
  // split the ring of eight cells into arcs; two arcs holding lands of one group of
  // walls mean a loop through v, and then one of the gaps may be cut off.
  const int ring[8] = {v - st, v - st + 1, v + 1, v + st + 1, v + st, v + st - 1, v - 1, v - st - 1};
  int gaps[4], gapCount = 0;   // the side neighbours that are not p's, one per group
  int roots[4], rootCount = 0; // the group of walls of each arc that holds p's lands
  bool loop = false;
  if (!inside) {
    int firstGap = -1;
    for (int k = 0; k < 8; k += 2)
      if (cell_[ring[k]] != p) {
        firstGap = k;
        break;
      }
    if (firstGap >= 0) {
      // Walk the ring once from the first gap; each arc ends at the next gap, and a
      // gap after an arc with walls starts a new group.
      bool arcHasWall = false;
      int arcRoot = -1;
      gaps[gapCount++] = ring[firstGap];
      for (int step = 1; step <= 8; ++step) {
        const int j = (firstGap + step) % 8;
        const int n = ring[j];
        const bool wall = cell_[n] == p;
        if (wall && !arcHasWall) {
          arcHasWall = true;
          arcRoot = find(n);
        }
        if (j % 2 == 0 && !wall) {
          if (arcHasWall) {
            for (int m = 0; m < rootCount; ++m)
              if (roots[m] == arcRoot) loop = true;
            roots[rootCount++] = arcRoot;
            if (j != firstGap) gaps[gapCount++] = n;
          } else if (j == firstGap && gapCount > 1) {
            --gapCount;  // the last group runs on into the first one
          }
          arcHasWall = false;
        }
      }
    }
  }

  w.seeds.clear();
  const std::uint64_t cutStamp = w.next();
  if (loop) {
    // Search from every gap at once, a cell each in turn: a search that reaches the
    // ring is open; one that runs out of cells is walled in; two that meet are one.
    // v was open, so when every other search has run out, the last one is open.
    int state[4];  // 0 running, 1 open, 2 walled in, 3 joined to alias[g]
    int alias[4];
    std::size_t head[4];
    const std::uint64_t stamp = w.next();
    int running = 0;
    for (int g = 0; g < gapCount; ++g) {
      alias[g] = g;
      head[g] = 0;
      w.searches[g].clear();
      const int n = gaps[g];
      if (cell_[n] == Ring) {
        state[g] = 1;
        continue;
      }
      state[g] = 0;
      ++running;
      w.seen[n] = stamp;
      w.by[n] = std::uint8_t(g);
      w.searches[g].push_back(n);
    }
    auto rootOf = [&](int g) {
      while (state[g] == 3) g = alias[g];
      return g;
    };
    auto anyOpen = [&] {
      for (int g = 0; g < gapCount; ++g)
        if (state[g] == 1) return true;
      return false;
    };
    while (running > 0) {
      if (running == 1 && !anyOpen()) {
        for (int g = 0; g < gapCount; ++g)
          if (state[g] == 0) state[g] = 1;
        break;
      }
      for (int g = 0; g < gapCount; ++g) {
        if (state[g] != 0) continue;
        std::vector<int>& list = w.searches[g];
        if (head[g] == list.size()) {
          state[g] = 2;
          --running;
          continue;
        }
        const int x = list[head[g]++];
        for (int n : {x - 1, x + 1, x - st, x + st}) {
          const int code = cell_[n];
          if (code == p) continue;
          if (code == Ring) {
            state[g] = 1;
            --running;
            break;
          }
          if (w.seen[n] != stamp) {
            w.seen[n] = stamp;
            w.by[n] = std::uint8_t(g);
            list.push_back(n);
            continue;
          }
          const int h = rootOf(w.by[n]);
          if (h == g) continue;
          // Met another search: one region. Its state is that of the other.
          if (state[h] == 1) {
            state[g] = 1;
          } else {  // h still running (a walled-in search that ran out would not be met)
            std::vector<int>& into = w.searches[h];
            into.insert(into.end(), list.begin() + std::ptrdiff_t(head[g]), list.end());
            state[g] = 3;
            alias[g] = h;
          }
          --running;
          break;
        }
      }
    }
    for (int g = 0; g < gapCount; ++g) {
      if (state[rootOf(g)] != 2) continue;
      for (int x : w.searches[g]) w.cut[x] = cutStamp;
      if (state[g] == 2) w.seeds.push_back(gaps[g]);
    }
  }
  for (int x : pending_[p])
    if (cell_[x] == q && walledIn(p, x)) w.seeds.push_back(x);

  // The pockets: walled-in cells that touch, also at a corner. One that holds an
  // enemy land changes hands whole.
  w.taken.clear();
  w.walled = 0;
  if (!w.seeds.empty()) {
    const std::uint64_t stamp = w.next();
    auto enclosed = [&](int x) { return cell_[x] != Ring && cell_[x] != p && (walledIn(p, x) || w.cut[x] == cutStamp); };
    for (int seed : w.seeds) {
      if (w.seen[seed] == stamp) continue;
      std::vector<int>& pocket = w.pocket;
      pocket.clear();
      pocket.push_back(seed);
      w.seen[seed] = stamp;
      bool enemy = false;
      for (std::size_t k = 0; k < pocket.size(); ++k) {
        const int x = pocket[k];
        enemy = enemy || cell_[x] == q;
        for (int n : {x - st - 1, x - st, x - st + 1, x - 1, x + 1, x + st - 1, x + st, x + st + 1})
          if (w.seen[n] != stamp && enclosed(n)) {
            w.seen[n] = stamp;
            pocket.push_back(n);
          }
      }
      if (enemy) {
        w.taken.insert(w.taken.end(), pocket.begin(), pocket.end());
      } else {
        for (int x : pocket) w.walled += w.cut[x] == cutStamp;
      }
    }
  }
  const int taken = int(w.taken.size());

  if (!apply) {
    cell_[v] = Free;
    enc_[v] = encV;
    return taken;
  }

  --count_[Free];
  ++count_[p];
  if (walledIn(q, v)) pending_[q].push_back(v);
  parent_[v] = v;
  joinAround(v);
  // The cells the move walled in join p's walled-in cells.
  if (loop)
    for (int g = 0; g < gapCount; ++g)
      for (int x : w.searches[g])
        if (w.cut[x] == cutStamp) enc_[x] |= std::uint8_t(p);
  pending_[p].clear();
  if (taken > 0) {
    for (int x : w.taken) {
      --count_[cell_[x]];
      ++count_[p];
      cell_[x] = std::uint8_t(p);
      enc_[x] &= std::uint8_t(~p);
      parent_[x] = x;
    }
    for (int x : w.taken) joinAround(x);
    rebuildSide(q);  // q lost lands: its walls and walled-in cells change
  }
  return taken;
}

}  // namespace rivals
