#include "bench/rivals/Players.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "bench/rivals/Eval.h"
#include "bench/rivals/Record.h"
#include "game/Levels.h"

namespace rivals {

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

int anyFree(const Board& b, Chances& chances) {
  std::vector<int> frees;
  for (int i = b.first(); i <= b.last(); ++i)
    if (b.cell(i) == Free) frees.push_back(i);
  return frees[std::size_t(chances.below(int(frees.size())))];
}

// What a move of `side` at free land i takes or walls in, in lands.
int closes(const Board& b, int i, int side) {
  const int taken = b.gain(i, side);
  return taken < 0 ? 0 : taken + b.lastWalled();
}

// ---- the baselines ---------------------------------------------------------------

class RandomPlayer : public Player {
 public:
  std::string name() const override { return "random"; }
  int choose(const Board& b) override { return anyFree(b, chances_); }
};

// The largest capture now (by lands taken), else a random free land.
class OneMovePlayer : public Player {
 public:
  std::string name() const override { return "onemove"; }
  int choose(const Board& b) override {
    int best = -1, bestTaken = 0;
    for (int i = b.first(); i <= b.last(); ++i) {
      if (b.cell(i) != Free) continue;
      const int t = b.gain(i, b.toMove());
      if (t > bestTaken) bestTaken = t, best = i;
    }
    return best >= 0 ? best : anyFree(b, chances_);
  }
};

// ---- shared by the searching players ---------------------------------------------

// The lands worth trying: those near the lands already played, and every land where
// either side would take something.
void candidates(const Board& b, int radius, std::vector<int>& out) {
  landsNear(b, radius, out);
  std::vector<Capture> caps;
  for (int side : {Blue, Red}) {
    captures(b, side, caps);
    for (const Capture& c : caps) out.push_back(c.land);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
}

// A cheap first order of the lands, to cut a long list before the real evaluation:
// what the land takes or stops, and how many lands of each side touch it. Keeps the
// `keep` most promising, most promising first.
void rankByPromise(const Board& b, std::vector<int>& lands, std::size_t keep) {
  const int me = b.toMove(), you = other(me), s = b.stride();
  std::vector<std::pair<double, int>> scored;
  scored.reserve(lands.size());
  for (int i : lands) {
    double v = 4.0 * closes(b, i, me) + 3.0 * closes(b, i, you);
    for (int x : {i - s - 1, i - s, i - s + 1, i - 1, i + 1, i + s - 1, i + s, i + s + 1}) {
      if (b.cell(x) == me) v += 1.0;
      else if (b.cell(x) == you) v += 0.8;
    }
    scored.push_back({-v, i});
  }
  std::stable_sort(scored.begin(), scored.end(), [](auto& a, auto& c) { return a.first < c.first; });
  lands.clear();
  for (std::size_t k = 0; k < scored.size() && k < keep; ++k) lands.push_back(scored[k].second);
}

// The same, keeping the lands in field order.
void keepMostPromising(const Board& b, std::vector<int>& lands, std::size_t keep) {
  if (lands.size() <= keep) return;
  rankByPromise(b, lands, keep);
  std::sort(lands.begin(), lands.end());
}

// How many lands a side may try on a field of this size.
std::size_t widthFor(const Board& b, std::size_t small, std::size_t large) {
  const int area = b.cols() * b.rows();
  if (area <= 400) return small;
  if (area <= 2000) return (small + large) / 2;
  return large;
}

// Every candidate of `b` played and the position after it weighed for the side to
// move, best first (ties: the lower land first). `after` is work space.
void weighMoves(const Board& b, const Weights& w, std::size_t width, std::vector<int>& lands, Board& after,
                std::vector<std::pair<double, int>>& out) {
  const int me = b.toMove();
  candidates(b, 2, lands);
  keepMostPromising(b, lands, width);
  out.clear();
  for (int i : lands) {
    after = b;
    after.play(i);
    out.push_back({evaluate(after, me, w), i});
  }
  std::stable_sort(out.begin(), out.end(), [](auto& a, auto& c) { return a.first > c.first; });
}

// ---- greedy: one move ahead ------------------------------------------------------

// Every candidate played and the position after it weighed: the capture it makes,
// the threats it stops (the other side moves next and its best capture counts
// almost whole), its own threats left, the walled-in lands and the open field.
class GreedyPlayer : public Player {
 public:
  std::string name() const override { return "greedy"; }
  int choose(const Board& b) override {
    weighMoves(b, weights_, widthFor(b, 400, 160), lands_, after_, order_);
    // Among equal best lands, one at random.
    int ties = 1;
    while (ties < int(order_.size()) && order_[std::size_t(ties)].first > order_.front().first - 1e-9) ++ties;
    const int bestLand = order_[std::size_t(chances_.below(ties))].second;
    return bestLand;
  }

 private:
  std::vector<int> lands_;
  Board after_;
  std::vector<std::pair<double, int>> order_;
};

// ---- alpha-beta ------------------------------------------------------------------

// Negamax with alpha-beta over the candidates, deepened one ply at a time. Every
// node orders its lands by the position one move after each (the greedy weighing)
// and goes deeper into the best few only; the last ply is that weighing itself.
class AlphaBetaPlayer : public Player {
 public:
  std::string name() const override { return "alphabeta"; }
  void shorten() override {
    depth_ = 2;
    widthScale_ = 0.3;
  }
  bool tune(const std::string& key, double value) override {
    if (key == "depth") depth_ = int(value);
    else if (key == "width") widthScale_ = value;
    else return Player::tune(key, value);
    return true;
  }
  int choose(const Board& b) override {
    const int area = b.cols() * b.rows();
    const int depth = depth_ > 0 ? depth_ : area <= 100 ? 4 : area <= 400 ? 3 : 2;
    rootWidth_ = int(widthScale_ * (area <= 400 ? 12 : 10));
    innerWidth_ = int(widthScale_ * (area <= 200 ? 8 : 6));
    // Per ply: the child being searched, and the work space of its weighing.
    plies_ = depth + 1;
    if (boards_.size() < std::size_t(2 * plies_)) boards_.resize(std::size_t(2 * plies_));
    if (lists_.size() < std::size_t(plies_)) lists_.resize(std::size_t(plies_));

    // Depth 1: every candidate weighed once; the order for the deeper passes.
    std::vector<std::pair<double, int>> order;
    weighAll(b, 0, order);
    int bestLand = order.front().second;
    for (int d = 2; d <= depth; ++d) {
      const std::size_t n = std::min<std::size_t>(order.size(), std::size_t(rootWidth_));
      double alpha = -Infinity;
      std::vector<std::pair<double, int>> next;
      for (std::size_t k = 0; k < n; ++k) {
        Board& child = boards_[0];
        child = b;
        child.play(order[k].second);
        const double v = -search(child, d - 1, -Infinity, -alpha, 1);
        next.push_back({v, order[k].second});
        if (v > alpha) alpha = v;
      }
      std::stable_sort(next.begin(), next.end(), [](auto& a, auto& c) { return a.first > c.first; });
      bestLand = next.front().second;
      for (std::size_t k = n; k < order.size(); ++k) next.push_back(order[k]);
      order.swap(next);
    }
    return bestLand;
  }

 private:
  void weighAll(const Board& b, int ply, std::vector<std::pair<double, int>>& out) {
    weighMoves(b, weights_, widthFor(b, 400, 120), lists_[std::size_t(ply)], boards_[std::size_t(plies_ + ply)], out);
  }

  double search(const Board& b, int depth, double alpha, double beta, int ply) {
    if (b.over()) return evaluate(b, b.toMove(), weights_);
    std::vector<std::pair<double, int>> order;
    weighAll(b, ply, order);
    if (depth == 1) return order.front().first;
    const std::size_t n = std::min<std::size_t>(order.size(), std::size_t(innerWidth_));
    double best = -Infinity;
    for (std::size_t k = 0; k < n; ++k) {
      Board& child = boards_[std::size_t(ply)];
      child = b;
      child.play(order[k].second);
      const double v = -search(child, depth - 1, -beta, -std::max(alpha, best), ply + 1);
      if (v > best) best = v;
      if (best >= beta) break;
    }
    return best;
  }

  int depth_ = 0;  // 0: by the field's size
  int plies_ = 1;
  double widthScale_ = 1;
  int rootWidth_ = 12, innerWidth_ = 8;
  std::vector<Board> boards_;
  std::vector<std::vector<int>> lists_;
};

// ---- UCT -------------------------------------------------------------------------

// Monte Carlo tree search with UCB1 over the candidates, a fixed number of playouts a
// move. A playout takes a capture beside the last move when there is one, else a
// land near the last moves or near any land; it stops after a number of moves that
// grows with the field and is scored by the evaluation's sign, softly.
class UctPlayer : public Player {
 public:
  std::string name() const override { return "uct"; }
  void shorten() override { budget_ *= 0.05; }
  bool tune(const std::string& key, double value) override {
    if (key == "budget") budget_ = value;
    else if (key == "length") length_ = value;
    else if (key == "explore") explore_ = value;
    else if (key == "local") local_ = value;
    else if (key == "prior") priorVisits_ = value;
    else if (key == "priorScale") priorScale_ = value;
    else if (key == "width") rootWidth_ = int(value);
    else return Player::tune(key, value);
    return true;
  }

  int choose(const Board& b) override {
    const int area = b.cols() * b.rows();
    const int playouts = int(budget_ * (area <= 100 ? 4000 : area <= 200 ? 3000 : area <= 400 ? 2000 : area <= 700 ? 1500 : 1000));
    depth_ = int(length_ * (area <= 100 ? 1000 : area <= 400 ? 40 : 30));
    scale_ = std::sqrt(double(area)) * 0.5;
    me_ = b.toMove();

    // The root's lands: the best of the one-move weighing, each child starting with
    // a few playouts' worth of that weighing's opinion.
    nodes_.clear();
    nodes_.push_back(Node{});
    weighMoves(b, weights_, widthFor(b, 400, 160), lands_, after_, order_);
    const std::size_t width = std::min<std::size_t>(order_.size(), std::size_t(rootWidth_));
    for (std::size_t k = 0; k < width; ++k) {
      Node child;
      child.move = order_[k].second;
      child.visits = int(priorVisits_);
      child.wins = priorVisits_ / (1.0 + std::exp(-((order_[k].first - order_.front().first) / priorScale_ + 1.0)));
      game_ = b;
      game_.play(child.move);
      expandable(game_, child, 16);
      nodes_[0].children.push_back(int(nodes_.size()));
      nodes_.push_back(std::move(child));
      nodes_[0].visits += int(priorVisits_);
    }
    nodes_[0].untried = 0;
    for (int n = 0; n < playouts; ++n) {
      game_ = b;
      lastMoves_[0] = lastMoves_[1] = -1;
      // Selection and expansion.
      path_.clear();
      int node = 0;
      path_.push_back(node);
      while (true) {
        Node& nd = nodes_[std::size_t(node)];
        if (game_.over()) break;
        if (nd.untried < int(nd.moves.size())) {
          const int move = nd.moves[std::size_t(nd.untried++)];
          Node child;
          child.move = move;
          const int index = int(nodes_.size());
          nodes_[std::size_t(node)].children.push_back(index);
          play(move);
          expandable(game_, child, 16);
          nodes_.push_back(std::move(child));
          path_.push_back(index);
          break;
        }
        if (nd.children.empty()) break;
        const double logN = std::log(double(nd.visits) + 1);
        int pick = -1;
        double bestUcb = -Infinity;
        for (int c : nd.children) {
          const Node& ch = nodes_[std::size_t(c)];
          const double ucb = ch.wins / ch.visits + explore_ * std::sqrt(logN / ch.visits);
          if (ucb > bestUcb) bestUcb = ucb, pick = c;
        }
        node = pick;
        play(nodes_[std::size_t(node)].move);
        path_.push_back(node);
      }
      // Playout and backup: a node's wins are those of the side that moved into it.
      const double forMe = playout();
      for (std::size_t k = 0; k < path_.size(); ++k) {
        Node& nd = nodes_[std::size_t(path_[k])];
        ++nd.visits;
        // Node at depth k was entered by the root's mover when k is odd.
        nd.wins += (k % 2 == 1) ? forMe : 1.0 - forMe;
      }
    }
    int best = order_.front().second;
    int mostVisits = -1;
    for (int c : nodes_[0].children) {
      const Node& ch = nodes_[std::size_t(c)];
      if (ch.visits > mostVisits) mostVisits = ch.visits, best = ch.move;
    }
    return best;
  }

 private:
  struct Node {
    int move = -1;
    int visits = 0;
    double wins = 0;
    int untried = 0;
    std::vector<int> moves;     // the candidates, most promising first
    std::vector<int> children;  // node indices
  };

  // The lands a node may try, most promising first: captures and blocks, then the
  // lands beside the most lands.
  void expandable(const Board& b, Node& nd, std::size_t width) {
    if (b.over()) return;
    candidates(b, 1, nd.moves);
    rankByPromise(b, nd.moves, width);
  }

  void play(int move) {
    game_.play(move);
    lastMoves_[1] = lastMoves_[0];
    lastMoves_[0] = move;
  }

  // A playout's move: a capture or a block beside the last move, else a land near
  // the last moves, else a land beside any land, else any free land.
  int playoutMove() {
    const int s = game_.stride();
    const int me = game_.toMove(), you = other(me);
    if (lastMoves_[0] >= 0) {
      int best = -1, bestValue = 0;
      const int last = lastMoves_[0];
      for (int x : {last - s - 1, last - s, last - s + 1, last - 1, last + 1, last + s - 1, last + s, last + s + 1}) {
        if (game_.cell(x) != Free) continue;
        const int v = 2 * closes(game_, x, me) + closes(game_, x, you);
        if (v > bestValue) bestValue = v, best = x;
      }
      if (best >= 0) return best;
      if (chances_.unit() < local_) {
        const int from = lastMoves_[chances_.below(2)];
        if (from >= 0) {
          for (int tries = 0; tries < 4; ++tries) {
            const int dc = chances_.below(5) - 2, dr = chances_.below(5) - 2;
            const int x = from + dr * s + dc;
            if (x > 0 && x < game_.size() && game_.cell(x) == Free) return x;
          }
        }
      }
    }
    for (int tries = 0; tries < 24; ++tries) {
      const int c = 1 + chances_.below(game_.cols()), r = 1 + chances_.below(game_.rows());
      const int x = game_.at(c, r);
      if (game_.cell(x) != Free) continue;
      bool near = false;
      for (int y : {x - s - 1, x - s, x - s + 1, x - 1, x + 1, x + s - 1, x + s, x + s + 1})
        if (game_.cell(y) == Blue || game_.cell(y) == Red) near = true;
      if (near || tries >= 16) return x;
    }
    return anyFree(game_, chances_);
  }

  // Plays on to the end or the playout's depth; how it went for the root's mover.
  double playout() {
    for (int m = 0; m < depth_ && !game_.over(); ++m) play(playoutMove());
    if (game_.over()) {
      const int d = game_.lands(me_) - game_.lands(other(me_));
      return d > 0 ? 1.0 : d < 0 ? 0.0 : 0.5;
    }
    const double e = evaluate(game_, me_, weights_);
    return 1.0 / (1.0 + std::exp(-e / scale_));
  }

  double budget_ = 1, length_ = 1, explore_ = 0.6, local_ = 0.5;
  double priorVisits_ = 8, priorScale_ = 2;
  int rootWidth_ = 20;
  std::vector<int> lands_;
  Board after_;
  std::vector<std::pair<double, int>> order_;
  int depth_ = 40;
  double scale_ = 4;
  int me_ = Blue;
  std::vector<Node> nodes_;
  std::vector<int> path_;
  Board game_;
  int lastMoves_[2] = {-1, -1};
};

// ---- tactician: threats read as a player reads them ------------------------------

// The moves a player of some strength looks at first. A threat is a move after which
// the side has a closing move (a capture or a wall around free lands); two threats at
// once cannot both be stopped. The tactician reads forcing lines: its threat, each of
// the answers that stop it (taking the closing land, or a closing of the other side's
// own), its next threat or closing, and weighs every land by the one-move evaluation
// corrected by what either side can force from there.
class TacticianPlayer : public Player {
 public:
  std::string name() const override { return "tactician"; }
  void shorten() override { width_ = 8; }
  bool tune(const std::string& key, double value) override {
    if (key == "reading") reading_ = value;
    else if (key == "width") width_ = int(value);
    else if (key == "depth") depth_ = int(value);
    else return Player::tune(key, value);
    return true;
  }

  int choose(const Board& b) override {
    const int me = b.toMove(), you = other(me);
    const int area = b.cols() * b.rows();
    threatWidth_ = area <= 400 ? 8 : area <= 2000 ? 6 : 4;
    answerWidth_ = area <= 400 ? 4 : 3;
    if (boards_.size() < 32) boards_.resize(32);

    weighMoves(b, weights_, widthFor(b, 400, 160), lands_, after_, order_);
    std::vector<int> tried;
    for (std::size_t k = 0; k < order_.size() && int(k) < width_; ++k) tried.push_back(order_[k].second);
    std::vector<Capture> threats;
    threatMoves(b, me, threats, std::size_t(threatWidth_), 0);
    for (const Capture& t : threats) tried.push_back(t.land);
    std::sort(tried.begin(), tried.end());
    tried.erase(std::unique(tried.begin(), tried.end()), tried.end());

    double best = -Infinity;
    int bestLand = order_.front().second;
    for (int m : tried) {
      Board& a = boards_[0];
      a = b;
      a.play(m);
      double v = evaluate(a, me, weights_);
      // What the other side can force from here beyond its best closing, which the
      // evaluation has counted already.
      const double yourNow = bestCapture(a, you).value;
      const double yourForced = forced(a, you, depth_, 1);
      v -= reading_ * std::max(0.0, yourForced - yourNow);
      // What this move forces: the other side answers each of its threats, and the
      // best that then remains for this side.
      double first = 0, second = 0;
      bestTwo(a, me, first, second);
      if (first >= 2) {
        const double mine = answered(a, me, depth_, 2);
        v += reading_ * std::max(0.0, mine - (weights_.waiting * first + weights_.second * second));
      }
      if (v > best + 1e-9) best = v, bestLand = m;
    }
    return bestLand;
  }

 private:
  // The moves of `side` (to move or not) that leave it a closing move worth at least
  // 2, the most valuable first; value = that closing's worth.
  void threatMoves(const Board& b, int side, std::vector<Capture>& out, std::size_t width, int ply) {
    out.clear();
    const int s = b.stride();
    std::vector<std::pair<int, int>> near;
    for (int i = b.first(); i <= b.last(); ++i) {
      if (b.cell(i) != Free) continue;
      int own = 0;
      for (int x : {i - s - 1, i - s, i - s + 1, i - 1, i + 1, i + s - 1, i + s, i + s + 1}) own += b.cell(x) == side;
      if (own >= 1) near.push_back({-own, i});
    }
    std::stable_sort(near.begin(), near.end());
    if (near.size() > 3 * width + 8) near.resize(3 * width + 8);
    Board& a = boards_[std::size_t(16 + ply)];
    for (const auto& [own, i] : near) {
      (void)own;
      if (closes(b, i, side) > 0) continue;  // a closing move, not a threat
      a = b;
      a.setToMove(side);
      a.play(i);
      const Capture c = bestCapture(a, side);
      if (c.value >= 2) out.push_back({i, 0, 0, c.value});
    }
    std::stable_sort(out.begin(), out.end(), [](const Capture& x, const Capture& y) { return x.value > y.value; });
    if (out.size() > width) out.resize(width);
  }

  // After `side`'s threat in `a` (the other side to move): the least that `side`
  // keeps over the other side's answers (each closing land of `side`, and the other
  // side's own best closing), reading on `depth` more of its own threats.
  double answered(const Board& a, int side, int depth, int ply) {
    const int you = other(side);
    std::vector<Capture> mine;
    captures(a, side, mine);
    std::vector<int> answers;
    for (std::size_t k = 0; k < mine.size() && int(k) < answerWidth_; ++k) answers.push_back(mine[k].land);
    const Capture yours = bestCapture(a, you);
    if (yours.value > 0) answers.push_back(yours.land);
    std::sort(answers.begin(), answers.end());
    answers.erase(std::unique(answers.begin(), answers.end()), answers.end());
    double worst = Infinity;
    for (int r : answers) {
      const double lost = captureAt(a, r, you).value;
      Board& c = boards_[std::size_t(ply)];
      c = a;
      c.play(r);
      worst = std::min(worst, forced(c, side, depth, ply + 1) - lost);
    }
    return answers.empty() ? 0 : worst;
  }

  // The most that `side`, to move in `b`, is sure to gain by closing now or by a
  // threat answered as above, `depth` threats deep.
  double forced(const Board& b, int side, int depth, int ply) {
    double best = bestCapture(b, side).value;
    if (depth == 0 || ply >= 14) return best;
    std::vector<Capture> threats;
    threatMoves(b, side, threats, std::size_t(std::max(2, threatWidth_ / 2)), ply);
    for (const Capture& t : threats) {
      Board& a = boards_[std::size_t(ply)];
      a = b;
      a.play(t.land);
      best = std::max(best, answered(a, side, depth - 1, ply + 1));
    }
    return best;
  }

  double reading_ = 1.0;
  int width_ = 16;
  int depth_ = 1;
  int threatWidth_ = 8, answerWidth_ = 4;
  std::vector<int> lands_;
  Board after_;
  std::vector<std::pair<double, int>> order_;
  std::vector<Board> boards_;
};

// ---- a window on a large field ---------------------------------------------------

// On a field too large to weigh whole in the time of a move, a rival thinks on a
// window of the field around the last move, as if the window were the whole field:
// walls that leave the window are not seen to close. Its searches are cut short to
// fit the many moves of such a field.
class WindowedPlayer : public Player {
 public:
  explicit WindowedPlayer(std::unique_ptr<Player> inner) : inner_(std::move(inner)) {}
  std::string name() const override { return inner_->name(); }
  void seed(std::uint64_t s) override { inner_->seed(s); }
  bool tune(const std::string& key, double value) override {
    if (key == "window") half_ = std::max(4, int(value) / 2);
    else if (key == "windowFrom") from_ = int(value);
    else return inner_->tune(key, value);
    return true;
  }

  int choose(const Board& b) override {
    if (b.cols() * b.rows() <= from_) return inner_->choose(b);
    if (!shortened_) {
      inner_->shorten();
      shortened_ = true;
    }
    int centre = b.lastMove();
    if (centre < 0) centre = b.at((b.cols() + 1) / 2, (b.rows() + 1) / 2);
    const int w = std::min(b.cols(), 2 * half_ + 1), h = std::min(b.rows(), 2 * half_ + 1);
    const int c0 = std::clamp(b.col(centre) - half_, 1, b.cols() - w + 1);
    const int r0 = std::clamp(b.row(centre) - half_, 1, b.rows() - h + 1);
    Board sub(w, h);
    bool anyFree = false;
    for (int r = 1; r <= h; ++r)
      for (int c = 1; c <= w; ++c) {
        const std::uint8_t code = b.cell(b.at(c0 + c - 1, r0 + r - 1));
        sub.put(sub.at(c, r), code);
        anyFree = anyFree || code == Free;
      }
    if (!anyFree) return nearestFree(b, centre);
    sub.setToMove(b.toMove());
    sub.settle();
    const int land = inner_->choose(sub);
    return b.at(c0 + sub.col(land) - 1, r0 + sub.row(land) - 1);
  }

 private:
  static int nearestFree(const Board& b, int centre) {
    int best = -1, bestDistance = 1 << 30;
    for (int i = b.first(); i <= b.last(); ++i) {
      if (b.cell(i) != Free) continue;
      const int d = std::abs(b.col(i) - b.col(centre)) + std::abs(b.row(i) - b.row(centre));
      if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
  }

  std::unique_ptr<Player> inner_;
  int half_ = 15;
  int from_ = 4000;
  bool shortened_ = false;
};

// ---- the computer's levels -------------------------------------------------------

class LevelPlayer : public Player {
 public:
  LevelPlayer(Level level, std::string name) : level_(level), name_(std::move(name)) {}
  std::string name() const override { return name_; }
  int choose(const Board& b) override {
    toRecord(b, record_);
    const Land land = chooseLand(record_, level_);
    return b.at(land.col, land.row);
  }

 private:
  Level level_;
  std::string name_;
  TGameRecord record_{};
};

}  // namespace

bool Player::tune(const std::string& key, double value) {
  if (key == "influence") weights_.influence = value;
  else if (key == "toMove") weights_.toMove = value;
  else if (key == "waiting") weights_.waiting = value;
  else if (key == "second") weights_.second = value;
  else return false;
  return true;
}

namespace {
std::unique_ptr<Player> makeNamed(const std::string& name) {
  if (name == "random") return std::make_unique<RandomPlayer>();
  if (name == "onemove") return std::make_unique<OneMovePlayer>();
  if (name == "greedy") return std::make_unique<WindowedPlayer>(std::make_unique<GreedyPlayer>());
  if (name == "alphabeta") return std::make_unique<WindowedPlayer>(std::make_unique<AlphaBetaPlayer>());
  if (name == "uct") return std::make_unique<WindowedPlayer>(std::make_unique<UctPlayer>());
  if (name == "tactician") return std::make_unique<WindowedPlayer>(std::make_unique<TacticianPlayer>());
  if (name == "medium") return std::make_unique<LevelPlayer>(Level::Medium, "medium");
  if (name == "strong") return std::make_unique<LevelPlayer>(Level::Strong, "strong");
  return nullptr;
}
}  // namespace

std::unique_ptr<Player> makePlayer(const std::string& name) {
  std::size_t at = name.find('/');
  auto player = makeNamed(name.substr(0, at));
  while (player && at != std::string::npos) {
    const std::size_t next = name.find('/', at + 1);
    const std::string setting = name.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
    const std::size_t eq = setting.find('=');
    char* end = nullptr;
    const double value = eq == std::string::npos ? 0 : std::strtod(setting.c_str() + eq + 1, &end);
    if (eq == std::string::npos || end == setting.c_str() + eq + 1 || !player->tune(setting.substr(0, eq), value)) return nullptr;
    at = next;
  }
  return player;
}

const std::vector<std::string>& rivalNames() {
  static const std::vector<std::string> names = {"greedy", "alphabeta", "uct", "tactician"};
  return names;
}
const std::vector<std::string>& levelNames() {
  static const std::vector<std::string> names = {"strong", "medium"};
  return names;
}
const std::vector<std::string>& baselineNames() {
  static const std::vector<std::string> names = {"random", "onemove"};
  return names;
}

}  // namespace rivals
