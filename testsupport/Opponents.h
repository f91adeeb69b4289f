#pragma once

// Opponents for the computer's levels, written apart from the levels' code: a field
// of their own, their own moves and captures, their own judgement of a position.
// Nothing here calls into game/ beyond the game record's layout and cell codes.
//
//  - greedy: the largest capture now, or the block of the other side's largest,
//    else the land that is best one move ahead by a territory count (the lands
//    held, the free pockets walled in, and the free lands nearer to a side than to
//    the other), a land that hands the other side a capture counting against it;
//  - alpha-beta: a search of two moves (three on small fields) over the lands near
//    the lands taken, judged by the lands held and the pockets walled in, with the
//    best capture of the side to move taken at the leaves;
//  - UCT: a tree search of a fixed number of playouts a move; the playouts take a
//    capture next to the last move when there is one, else a land next to a land
//    taken, and are cut short and scored by lands and pockets on larger fields.
//
// Every choice depends only on the position, the last move and a generator seeded
// per game. On fields larger than 48 x 48 the searches think inside a square
// around the last move (captures and threats anywhere still seen), as a player
// looks where the fight is.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "SearchPositions.h"
#include "game/GameRecord.h"

namespace opponents {

using Rng = searchpos::Rng;

struct Move {
  int c = 0, r = 0;
  bool operator==(const Move&) const = default;
};

inline std::uint8_t enemyOf(std::uint8_t s) { return s == BlueLand ? RedLand : BlueLand; }

// A field with its own layout: row-major, one cell of ring around it.
class Field {
 public:
  int cols = 0, rows = 0, stride = 0;
  std::vector<std::uint8_t> v;
  std::uint8_t toMove = BlueLand;
  int lands[4] = {0, 0, 0, 0};  // by code; [FreeLand] the free lands
  // Per side: whether lands of the other side may stand walled in by it (then its
  // next move takes them, wherever it is played).
  bool pending[3] = {false, true, true};

  explicit Field(const TGameRecord& g) {
    cols = g.ColCount;
    rows = g.RowCount;
    stride = cols + 2;
    v.assign(std::size_t(stride * (rows + 2)), NoLand);
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        v[idx(c, r)] = g.Cells[c][r];
        ++lands[g.Cells[c][r]];
      }
    toMove = g.BlueToMove == 1 ? BlueLand : RedLand;
    tag_.assign(v.size(), 0);
    kind_.assign(v.size(), 0);
    grp_.assign(v.size(), 0);
    d4_[0] = -1, d4_[1] = 1, d4_[2] = -stride, d4_[3] = stride;
    const int ring[8] = {-stride - 1, -stride, -stride + 1, 1, stride + 1, stride, stride - 1, -1};
    std::copy(ring, ring + 8, d8_);
    cap_ = cols * rows <= 4096 ? cols * rows + 1 : 6000;
    // Whether lands of the other side stand walled in by each side.
    std::vector<std::uint8_t> in;
    for (const std::uint8_t s : {BlueLand, RedLand}) {
      enclosure(s, in);
      pending[s] = false;
      for (std::size_t i = 0; i < v.size() && !pending[s]; ++i) pending[s] = in[i] && v[i] == enemyOf(s);
    }
  }

  int idx(int c, int r) const { return r * stride + c; }
  int col(int i) const { return i % stride; }
  int row(int i) const { return i / stride; }
  int area() const { return cols * rows; }
  const int* d4() const { return d4_; }
  const int* d8() const { return d8_; }

  struct Undo {
    std::vector<std::pair<int, std::uint8_t>> cells;
    int lands[4];
    bool pending[3];
    std::uint8_t toMove;
  };

  // Plays the side to move at free cell i; returns the lands captured. With `undo`,
  // records what to restore; with `quick`, leaves the other side's knowledge of
  // pockets alone (a trial that is undone at once).
  int play(int i, Undo* undo = nullptr, bool quick = false) {
    const std::uint8_t s = toMove, e = enemyOf(s);
    if (undo) {
      undo->cells.clear();
      undo->cells.push_back({i, v[i]});
      std::copy(lands, lands + 4, undo->lands);
      std::copy(pending, pending + 3, undo->pending);
      undo->toMove = toMove;
    }
    v[i] = s;
    ++lands[s];
    --lands[FreeLand];
    int taken = 0;
    if (pending[s])
      taken = captureAll(s, undo);
    else if (arcs(i, s) >= 2)
      taken = captureNear(i, s, undo);
    pending[s] = false;
    if (!quick) {
      if (taken > 0)
        pending[e] = true;
      else if (!pending[e])
        pending[e] = walledIn(i, e);
    }
    toMove = e;
    return taken;
  }

  void undo(const Undo& u) {
    for (auto it = u.cells.rbegin(); it != u.cells.rend(); ++it) v[it->first] = it->second;
    std::copy(u.lands, u.lands + 4, lands);
    std::copy(u.pending, u.pending + 3, pending);
    toMove = u.toMove;
  }

  // What side s would capture by taking free cell i.
  int tryCapture(int i, std::uint8_t s) {
    if (!pending[s] && arcs(i, s) < 2) return 0;
    const std::uint8_t saved = toMove;
    toMove = s;
    Undo u;
    const int n = play(i, &u, true);
    undo(u);
    toMove = saved;
    return n;
  }

  // Whether cell i (not s's) lies walled in by s: no path of side steps over lands
  // that are not s's leads from it to the edge.
  bool walledIn(int i, std::uint8_t s) {
    ++gen_;
    return classify(i, s) == Closed;
  }

  // Per cell: whether it is walled in by s (1) or open (0); s's own lands 0.
  void enclosure(std::uint8_t s, std::vector<std::uint8_t>& out) const {
    out.assign(v.size(), 1);
    std::vector<int> stack;
    for (int c = 1; c <= cols; ++c)
      for (int r = 1; r <= rows; ++r) {
        const int i = idx(c, r);
        if (v[i] == s) out[i] = 0;
        if (c == 1 || r == 1 || c == cols || r == rows)
          if (v[i] != s && out[i]) out[i] = 0, stack.push_back(i);
      }
    while (!stack.empty()) {
      const int i = stack.back();
      stack.pop_back();
      for (const int d : d4_) {
        const int j = i + d;
        if (v[j] != NoLand && v[j] != s && out[j]) out[j] = 0, stack.push_back(j);
      }
    }
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i] == NoLand) out[i] = 0;
  }

  // How many separate runs of s's lands stand among the eight around i.
  int arcs(int i, std::uint8_t s) const {
    int n = 0;
    bool before = v[i + d8_[7]] == s;
    for (const int d : d8_) {
      const bool here = v[i + d] == s;
      n += here && !before;
      before = here;
    }
    return n;
  }

 private:
  enum : std::uint8_t { Open = 1, Closed = 2 };

  // Whether the lands not s's joined to i by side steps reach the edge (Open) or not
  // (Closed). Results hold for one generation; a region larger than the cap counts
  // as open.
  std::uint8_t classify(int start, std::uint8_t s) {
    if (tag_[start] == gen_) return kind_[start];
    seen_.clear();
    stack_.clear();
    stack_.push_back(start);
    tag_[start] = gen_;
    kind_[start] = 0;
    bool open = false;
    while (!stack_.empty() && !open) {
      const int i = stack_.back();
      stack_.pop_back();
      seen_.push_back(i);
      for (const int d : d4_) {
        const int j = i + d;
        const std::uint8_t x = v[j];
        if (x == NoLand) {
          open = true;
          break;
        }
        if (x == s) continue;
        if (tag_[j] == gen_) {
          if (kind_[j] == Open) {
            open = true;
            break;
          }
          continue;
        }
        tag_[j] = gen_;
        kind_[j] = 0;
        stack_.push_back(j);
      }
      if (int(seen_.size()) > cap_) open = true;
    }
    const std::uint8_t k = open ? Open : Closed;
    for (const int i : seen_) kind_[i] = k;
    for (const int i : stack_) kind_[i] = k;
    if (open)
      for (const int i : stack_) tag_[i] = gen_;
    return k;
  }

  void take(const std::vector<int>& cells, std::uint8_t s, Undo* undo) {
    for (const int i : cells) {
      if (undo) undo->cells.push_back({i, v[i]});
      --lands[v[i]];
      ++lands[s];
      v[i] = s;
    }
  }

  // The pockets walled in by s that the land just taken at i may have closed.
  int captureNear(int i, std::uint8_t s, Undo* undo) {
    ++gen_;
    ++ggen_;
    int taken = 0;
    std::vector<int> group;
    for (const int d : d4_) {
      const int n = i + d;
      if (v[n] == s || v[n] == NoLand || grp_[n] == ggen_ || classify(n, s) != Closed) continue;
      group.clear();
      bool enemy = false;
      std::vector<int> st{n};
      grp_[n] = ggen_;
      while (!st.empty()) {
        const int x = st.back();
        st.pop_back();
        group.push_back(x);
        enemy = enemy || v[x] == enemyOf(s);
        for (const int dd : d8_) {
          const int y = x + dd;
          if (v[y] == s || v[y] == NoLand || grp_[y] == ggen_) continue;
          if (classify(y, s) != Closed) continue;
          grp_[y] = ggen_;
          st.push_back(y);
        }
      }
      if (enemy) {
        take(group, s, undo);
        taken += int(group.size());
      }
    }
    return taken;
  }

  // Every pocket walled in by s that holds a land of the other side.
  int captureAll(std::uint8_t s, Undo* undo) {
    std::vector<std::uint8_t> in;
    enclosure(s, in);
    ++ggen_;
    int taken = 0;
    std::vector<int> group, st;
    for (int r = 2; r < rows; ++r)
      for (int c = 2; c < cols; ++c) {
        const int i0 = idx(c, r);
        if (!in[i0] || grp_[i0] == ggen_) continue;
        group.clear();
        bool enemy = false;
        st.assign(1, i0);
        grp_[i0] = ggen_;
        while (!st.empty()) {
          const int x = st.back();
          st.pop_back();
          group.push_back(x);
          enemy = enemy || v[x] == enemyOf(s);
          for (const int dd : d8_) {
            const int y = x + dd;
            if (in[y] && grp_[y] != ggen_) grp_[y] = ggen_, st.push_back(y);
          }
        }
        if (enemy) {
          take(group, s, undo);
          taken += int(group.size());
        }
      }
    return taken;
  }

  std::vector<std::uint32_t> tag_, grp_;
  std::vector<std::uint8_t> kind_;
  std::uint32_t gen_ = 0, ggen_ = 0;
  std::vector<int> seen_, stack_;
  int d4_[4] = {}, d8_[8] = {};
  int cap_ = 0;
};

// A rectangle of the field that a judgement looks at.
struct Window {
  int c0 = 1, r0 = 1, c1 = 0, r1 = 0;
  bool has(int c, int r) const { return c >= c0 && c <= c1 && r >= r0 && r <= r1; }
};

inline Window wholeOf(const Field& f) { return {1, 1, f.cols, f.rows}; }

// The whole field when it is small, else the square around the last move.
inline Window windowOf(const Field& f, const Move& last, int half = 16) {
  if (f.area() <= 48 * 48 || last.c == 0) return wholeOf(f);
  return {std::max(1, last.c - half), std::max(1, last.r - half), std::min(f.cols, last.c + half),
          std::min(f.rows, last.r + half)};
}

// Lands and pockets inside window w for side s: s's lands less the other side's,
// every free land walled in by a side counting for it, and every land walled in by
// the other side (taken with its next move) counting for that side. The window's
// border is taken for the edge.
inline double lands(const Field& f, const Window& w, std::uint8_t s, std::vector<std::uint8_t>& scratch) {
  const int W = w.c1 - w.c0 + 3, H = w.r1 - w.r0 + 3;
  const auto at = [&](int c, int r) { return (r - w.r0 + 1) * W + (c - w.c0 + 1); };
  double score = 0;
  for (int r = w.r0; r <= w.r1; ++r)
    for (int c = w.c0; c <= w.c1; ++c) {
      const std::uint8_t x = f.v[f.idx(c, r)];
      score += x == s ? 1 : x == enemyOf(s) ? -1 : 0;
    }
  std::vector<int> st;
  for (const std::uint8_t side : {BlueLand, RedLand}) {
    scratch.assign(std::size_t(W * H), 0);  // 1 = reached from the border
    for (int r = w.r0; r <= w.r1; ++r)
      for (int c = w.c0; c <= w.c1; ++c)
        if ((r == w.r0 || r == w.r1 || c == w.c0 || c == w.c1) && f.v[f.idx(c, r)] != side)
          scratch[std::size_t(at(c, r))] = 1, st.push_back(f.idx(c, r));
    while (!st.empty()) {
      const int i = st.back();
      st.pop_back();
      const int c = f.col(i), r = f.row(i);
      for (const auto& [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int cc = c + dc, rr = r + dr;
        if (!w.has(cc, rr)) continue;
        const int j = f.idx(cc, rr);
        if (f.v[j] == side || scratch[std::size_t(at(cc, rr))]) continue;
        scratch[std::size_t(at(cc, rr))] = 1;
        st.push_back(j);
      }
    }
    const double sign = side == s ? 1 : -1;
    for (int r = w.r0 + 1; r < w.r1; ++r)
      for (int c = w.c0 + 1; c < w.c1; ++c) {
        const std::uint8_t x = f.v[f.idx(c, r)];
        if (x == side || scratch[std::size_t(at(c, r))]) continue;
        score += sign * (x == FreeLand ? 1 : 2);
      }
  }
  return score;
}

// The free lands nearer (in side steps over free lands) to s's lands than to the
// other side's, less those nearer to the other side, inside window w.
inline double nearer(const Field& f, const Window& w, std::uint8_t s) {
  const int W = w.c1 - w.c0 + 1, H = w.r1 - w.r0 + 1;
  std::vector<std::uint16_t> dist[2];
  for (int k = 0; k < 2; ++k) {
    const std::uint8_t side = k == 0 ? s : enemyOf(s);
    dist[k].assign(std::size_t(W * H), 0xFFFF);
    std::vector<int> q;
    for (int r = w.r0; r <= w.r1; ++r)
      for (int c = w.c0; c <= w.c1; ++c)
        if (f.v[f.idx(c, r)] == side) dist[k][std::size_t((r - w.r0) * W + c - w.c0)] = 0, q.push_back(f.idx(c, r));
    for (std::size_t h = 0; h < q.size(); ++h) {
      const int c = f.col(q[h]), r = f.row(q[h]);
      const std::uint16_t d = dist[k][std::size_t((r - w.r0) * W + c - w.c0)];
      for (const auto& [dc, dr] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        const int cc = c + dc, rr = r + dr;
        if (!w.has(cc, rr) || f.v[f.idx(cc, rr)] != FreeLand) continue;
        std::uint16_t& e = dist[k][std::size_t((rr - w.r0) * W + cc - w.c0)];
        if (e != 0xFFFF) continue;
        e = std::uint16_t(d + 1);
        q.push_back(f.idx(cc, rr));
      }
    }
  }
  double n = 0;
  for (std::size_t i = 0; i < dist[0].size(); ++i) n += dist[0][i] < dist[1][i] ? 1 : dist[0][i] > dist[1][i] ? -1 : 0;
  return n;
}

// The free lands that touch a land (corners included), inside window w.
inline std::vector<int> nearLands(const Field& f, const Window& w) {
  std::vector<int> out;
  for (int r = w.r0; r <= w.r1; ++r)
    for (int c = w.c0; c <= w.c1; ++c) {
      const int i = f.idx(c, r);
      if (f.v[i] != FreeLand) continue;
      bool touches = false;
      for (int k = 0; k < 8 && !touches; ++k) {
        const std::uint8_t x = f.v[i + f.d8()[k]];
        touches = x == BlueLand || x == RedLand;
      }
      if (touches) out.push_back(i);
    }
  if (out.empty())
    for (int r = w.r0; r <= w.r1; ++r)
      for (int c = w.c0; c <= w.c1; ++c)
        if (f.v[f.idx(c, r)] == FreeLand) out.push_back(f.idx(c, r));
  // A window around the last move that holds no free land (late in a game on a
  // large field) leaves the lands of the whole field.
  const bool whole = w.c0 == 1 && w.r0 == 1 && w.c1 == f.cols && w.r1 == f.rows;
  if (out.empty() && !whole) return nearLands(f, wholeOf(f));
  return out;
}

// Every land where side s captures, with its count, in window w (the whole field
// by default).
inline std::vector<std::pair<int, int>> capturesOf(Field& f, std::uint8_t s, Window w = {}) {
  if (w.c1 == 0) w = wholeOf(f);
  std::vector<std::pair<int, int>> out;
  for (int r = w.r0; r <= w.r1; ++r)
    for (int c = w.c0; c <= w.c1; ++c) {
      const int i = f.idx(c, r);
      if (f.v[i] != FreeLand) continue;
      const int n = f.tryCapture(i, s);
      if (n > 0) out.push_back({n, i});
      if (n > 0 && f.pending[s] && out.size() > 64) break;  // every land captures alike
    }
  std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  return out;
}

inline int bestCount(const std::vector<std::pair<int, int>>& caps) { return caps.empty() ? 0 : caps.front().first; }

inline Move moveOf(const Field& f, int i) { return {f.col(i), f.row(i)}; }

// A quick guess of what a quiet land is worth to s, for ordering: it touches its own
// lands in one run (a wall grows) and the other side's lands (a contact).
inline int localScore(const Field& f, int i, std::uint8_t s) {
  int mine = 0, theirs = 0;
  for (int k = 0; k < 8; ++k) {
    const std::uint8_t x = f.v[i + f.d8()[k]];
    mine += x == s;
    theirs += x == enemyOf(s);
  }
  return 3 * std::min(mine, 2) + 2 * std::min(theirs, 3) + (f.arcs(i, s) >= 2 ? 2 : 0);
}

// ---- greedy ----

inline Move greedy(const TGameRecord& g, const Move& last) {
  Field f(g);
  const std::uint8_t s = f.toMove, e = enemyOf(s);
  const auto mine = capturesOf(f, s), theirs = capturesOf(f, e);
  const int myBest = bestCount(mine), theirBest = bestCount(theirs);
  if (myBest > 0 && myBest >= theirBest) return moveOf(f, mine.front().second);
  Field::Undo u;
  if (theirBest > 0) {
    // The block that leaves the other side the least, then captures most.
    std::vector<int> blocks;
    for (std::size_t k = 0; k < theirs.size() && k < 6; ++k) blocks.push_back(theirs[k].second);
    for (std::size_t k = 0; k < mine.size() && k < 3; ++k) blocks.push_back(mine[k].second);
    int best = -1;
    double bestScore = -1e18;
    for (const int b : blocks) {
      const int got = f.play(b, &u);
      const double score = got - 1.01 * bestCount(capturesOf(f, e));
      f.undo(u);
      if (score > bestScore) bestScore = score, best = b;
    }
    return moveOf(f, best);
  }
  // One move ahead by the territory count, among the most likely lands.
  const Window w = windowOf(f, last, 20);
  std::vector<int> cand = nearLands(f, w);
  const std::size_t keep = f.area() <= 400 ? cand.size() : 32;
  if (cand.size() > keep) {
    std::stable_sort(cand.begin(), cand.end(), [&](int a, int b) { return localScore(f, a, s) > localScore(f, b, s); });
    cand.resize(keep);
  }
  std::vector<std::uint8_t> scratch;
  int best = cand.front();
  double bestScore = -1e18;
  for (const int i : cand) {
    f.play(i, &u);
    double score = lands(f, w, s, scratch) + 0.5 * nearer(f, w, s);
    // What the other side could take at once counts against the land; the threats it
    // makes count for it, two of them (the other side blocks one) the more.
    score -= 1.5 * bestCount(capturesOf(f, e));
    const auto threats = capturesOf(f, s);
    if (!threats.empty()) score += 0.3 * threats.front().first + (threats.size() > 1 ? 0.9 * threats[1].first : 0);
    f.undo(u);
    if (score > bestScore) bestScore = score, best = i;
  }
  return moveOf(f, best);
}

// ---- alpha-beta ----

class AlphaBeta {
 public:
  explicit AlphaBeta(const TGameRecord& g, const Move& last) : f_(g), w_(windowOf(f_, last)) {
    depth_ = f_.area() <= 100 ? 3 : 2;
  }

  Move choose() {
    const std::uint8_t s = f_.toMove;
    std::vector<int> moves = ordered(f_.area() <= 169 ? 60 : 20, true);
    int best = moves.front();
    double alpha = -1e18;
    Field::Undo u;
    for (const int m : moves) {
      const int got = f_.play(m, &u);
      const double score = f_.lands[FreeLand] == 0 ? final(s) : -search(depth_ - 1, -1e18, -alpha);
      f_.undo(u);
      (void)got;
      if (score > alpha) alpha = score, best = m;
    }
    return moveOf(f_, best);
  }

 private:
  double final(std::uint8_t s) const { return 1000.0 * (f_.lands[s] - f_.lands[enemyOf(s)]); }

  // The lands to try, captures of both sides first, then by the quick guess.
  std::vector<int> ordered(std::size_t most, bool root) {
    const std::uint8_t s = f_.toMove;
    std::vector<std::pair<int, int>> scored;
    // At the root the whole field, deeper only the window.
    const Window cw = root ? wholeOf(f_) : w_;
    for (const auto& [n, i] : capturesOf(f_, s, cw)) scored.push_back({1000 + 2 * n, i});
    for (const auto& [n, i] : capturesOf(f_, enemyOf(s), cw)) scored.push_back({1000 + 2 * n - 1, i});
    for (const int i : nearLands(f_, w_)) scored.push_back({localScore(f_, i, s), i});
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<int> out;
    for (const auto& [sc, i] : scored) {
      if (std::find(out.begin(), out.end(), i) != out.end()) continue;
      out.push_back(i);
      if (out.size() >= most) break;
    }
    return out;
  }

  double search(int depth, double alpha, double beta) {
    const std::uint8_t s = f_.toMove;
    if (f_.lands[FreeLand] == 0) return final(s);
    if (depth == 0) {
      // The side to move takes its best capture.
      const auto caps = capturesOf(f_, s, w_);
      if (caps.empty()) return lands(f_, w_, s, scratch_);
      Field::Undo u;
      f_.play(caps.front().second, &u);
      const double score = -lands(f_, w_, f_.toMove, scratch_);
      f_.undo(u);
      return score;
    }
    Field::Undo u;
    double best = -1e18;
    for (const int m : ordered(f_.area() <= 169 ? 40 : 14, false)) {
      f_.play(m, &u);
      const double score = -search(depth - 1, -beta, -alpha);
      f_.undo(u);
      best = std::max(best, score);
      alpha = std::max(alpha, score);
      if (alpha >= beta) break;
    }
    return best;
  }

  Field f_;
  Window w_;
  int depth_;
  std::vector<std::uint8_t> scratch_;
};

inline Move alphaBeta(const TGameRecord& g, const Move& last) { return AlphaBeta(g, last).choose(); }

// ---- UCT ----

class Uct {
 public:
  Uct(const TGameRecord& g, const Move& last, Rng& rng) : root_(g), w_(windowOf(root_, last, 12)), rng_(rng) {
    playouts_ = 3000;
    horizon_ = root_.area() <= 100 ? 1 << 20 : 24;
  }

  Move choose() {
    const std::uint8_t me = root_.toMove;
    nodes_.clear();
    nodes_.push_back(Node{});
    expand(0, root_);
    if (nodes_[0].children.size() == 1) return moveOf(root_, nodes_[nodes_[0].children[0]].move);
    Field& f = root_;
    for (int p = 0; p < playouts_; ++p) {
      played_ = 0;
      std::vector<int> path{0};
      int n = 0;
      int last = -1;
      // Down the tree by the upper confidence bound.
      while (!nodes_[n].children.empty()) {
        int pick = -1;
        double best = -1e18;
        const double logN = std::log(double(nodes_[n].visits) + 1);
        for (const int ch : nodes_[n].children) {
          const Node& k = nodes_[ch];
          const double u = k.visits == 0 ? 1e9 + k.prior : k.wins / k.visits + 0.7 * std::sqrt(logN / k.visits);
          if (u > best) best = u, pick = ch;
        }
        n = pick;
        last = nodes_[n].move;
        playOn(f, last);
        path.push_back(n);
        if (f.lands[FreeLand] == 0) break;
      }
      if (nodes_[n].visits >= 2 && f.lands[FreeLand] > 0) {
        expand(n, f);
        if (!nodes_[n].children.empty()) {
          n = nodes_[n].children[0];
          last = nodes_[n].move;
          playOn(f, last);
          path.push_back(n);
        }
      }
      const double result = playout(f, last, me);  // for `me`
      while (played_ > 0) f.undo(undos_[std::size_t(--played_)]);
      for (const int k : path) {
        Node& node = nodes_[k];
        ++node.visits;
        // A node's wins are those of the side that chose its move.
        node.wins += node.mover == me ? result : 1 - result;
      }
    }
    int best = nodes_[0].children.front();
    for (const int ch : nodes_[0].children)
      if (nodes_[ch].visits > nodes_[best].visits) best = ch;
    return moveOf(root_, nodes_[best].move);
  }

 private:
  struct Node {
    int move = -1;
    std::uint8_t mover = 0;
    int visits = 0;
    double wins = 0;
    double prior = 0;
    std::vector<int> children;
  };

  void playOn(Field& f, int m) {
    if (std::size_t(played_) >= undos_.size()) undos_.resize(undos_.size() + 64);
    f.play(m, &undos_[std::size_t(played_++)]);
  }

  void expand(int n, Field& f) {
    const std::uint8_t s = f.toMove;
    std::vector<std::pair<int, int>> scored;
    // At the root the whole field, deeper only the window.
    const Window cw = n == 0 ? wholeOf(f) : w_;
    for (const auto& [c, i] : capturesOf(f, s, cw)) scored.push_back({1000 + 2 * c, i});
    for (const auto& [c, i] : capturesOf(f, enemyOf(s), cw)) scored.push_back({999 + 2 * c, i});
    for (const int i : nearLands(f, w_)) scored.push_back({localScore(f, i, s), i});
    std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    const std::size_t most = n == 0 ? 30 : 12;
    std::vector<int> taken;
    for (const auto& [sc, i] : scored) {
      if (std::find(taken.begin(), taken.end(), i) != taken.end()) continue;
      taken.push_back(i);
      Node k;
      k.move = i;
      k.mover = s;
      k.prior = sc;
      nodes_.push_back(k);
      nodes_[n].children.push_back(int(nodes_.size()) - 1);
      if (taken.size() >= most) break;
    }
  }

  // A capture for the side to move among the lands near `at`.
  int captureNear(Field& f, int at) {
    if (at < 0) return -1;
    int best = -1, most = 0;
    for (int dr = -2; dr <= 2; ++dr)
      for (int dc = -2; dc <= 2; ++dc) {
        const int c = f.col(at) + dc, r = f.row(at) + dr;
        if (c < 1 || r < 1 || c > f.cols || r > f.rows) continue;
        const int i = f.idx(c, r);
        if (f.v[i] != FreeLand) continue;
        const int n = f.tryCapture(i, f.toMove);
        if (n > most) most = n, best = i;
      }
    return best;
  }

  int randomMove(Field& f) {
    const Window w = f.area() <= 48 * 48 ? wholeOf(f) : w_;
    const int W = w.c1 - w.c0 + 1, H = w.r1 - w.r0 + 1;
    int any = -1;
    for (int t = 0; t < 24; ++t) {
      const int i = f.idx(w.c0 + rng_.below(W), w.r0 + rng_.below(H));
      if (f.v[i] != FreeLand) continue;
      any = i;
      for (int k = 0; k < 8; ++k) {
        const std::uint8_t x = f.v[i + f.d8()[k]];
        if (x == BlueLand || x == RedLand) return i;
      }
    }
    if (any >= 0) return any;
    for (int r = w.r0; r <= w.r1; ++r)
      for (int c = w.c0; c <= w.c1; ++c)
        if (f.v[f.idx(c, r)] == FreeLand) return f.idx(c, r);
    return -1;
  }

  double playout(Field& f, int last, std::uint8_t me) {
    int own = -1;  // the mover's own last land
    for (int k = 0; k < horizon_ && f.lands[FreeLand] > 0; ++k) {
      int m = captureNear(f, last);
      if (m < 0) m = captureNear(f, own);
      if (m < 0) m = randomMove(f);
      if (m < 0) break;
      playOn(f, m);
      own = last;
      last = m;
    }
    double margin;
    if (f.lands[FreeLand] == 0)
      margin = f.lands[me] - f.lands[enemyOf(me)];
    else
      margin = lands(f, f.area() <= 48 * 48 ? wholeOf(f) : w_, me, scratch_);
    return margin > 0 ? 1 : margin < 0 ? 0 : 0.5;
  }

  Field root_;
  Window w_;
  Rng& rng_;
  int playouts_ = 0, horizon_ = 0;
  std::vector<Node> nodes_;
  std::vector<Field::Undo> undos_;
  int played_ = 0;
  std::vector<std::uint8_t> scratch_;
};

inline Move uct(const TGameRecord& g, const Move& last, Rng& rng) { return Uct(g, last, rng).choose(); }

}  // namespace opponents
