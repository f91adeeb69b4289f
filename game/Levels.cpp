#include "game/Levels.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "game/Outlook.h"
#include "game/SearchBoard.h"
#include "game/SearchTrials.h"
#include "game/WindowSearch.h"

namespace {

// How a level thinks.
//  - tries: the lands it weighs one move ahead, besides its captures and the lands
//    where the other side would capture (its own best `captures` and the other
//    side's best `captures` of those);
//  - keep: how many of them, the best one move ahead, it reads further;
//  - depth: how many moves ahead it reads them at most (a search of alpha-beta),
//    and at every move after the first how many of the lands judged one move
//    ahead it reads further (`widths`);
//  - budget: the work it may spend on readings deeper than one move, counted in
//    the lands of the positions judged, on each of the two threads that read;
//    the deepest reading completed decides.
struct Shape {
  int tries;
  int captures;
  int keep;
  int depth;
  int widths[6];
  double budget;
  // At most this many free lands left, the game is read to its end first, with at
  // most `endNodes` positions; 0: never.
  int endLands = 0;
  double endNodes = 0;
  // At most this many free lands left and no land wins, a land that keeps a draw
  // is played where one is left; where every land loses, the one after which most
  // answers of the other side let this side win (see snare), with at most
  // `snareNodes` positions more; 0: never.
  int snareLands = 0;
  double snareNodes = 0;
  // The share of a capture that the judge lets the other side keep
  // (Outlook::setAnsweredShare).
  double answered = 0.8;
  double openWeight = 0;  // the open ground's weight in the judge (Outlook)
  int openReach = 0;
  // Of the free lands that the side to move walls in, only one is tried (each
  // changes nothing: a move that only passes the turn), and none that the other
  // side walls in (lost with its next move).
  bool oneWalled = false;
};

// Up to this many lands the whole field is searched so, which the rivals found the
// stronger up to 50 x 37; a larger field is thought out in windows (WindowSearch).
constexpr int WholeFieldArea = 48 * 48;

// Up to this many lands a game is short and the field small: a level may read it
// further than on a larger one.
constexpr double SmallArea = 13 * 13;

// Up to this many lands "Strong" answers well within its time and may weigh more
// lands further.
constexpr double ShortArea = 10 * 10;

// The field above which the judge counts the open ground, however far a side must
// walk to it.
constexpr int OpenGroundArea = 32 * 32;
constexpr int OpenReachAll = 0xFFFE;

// "Strong" reads its best fourteen lands up to six moves deep; "Medium" its best
// twelve up to five, with two thirds of the work.
Shape shapeOf(Level level, double area) {
  Shape s = level == Level::Strong ? Shape{60, 8, 14, 6, {0, 12, 10, 8, 6, 5}, 3e6}
                                   : Shape{60, 8, 12, 5, {0, 12, 10, 8, 6}, 2e6};
  // On a small field "Strong" reads the last sixteen free lands to the end, where
  // that takes at most 120000 positions (a tenth of a second).
  if (area <= SmallArea && level == Level::Strong) s.endLands = 16, s.endNodes = 1.2e5;
  // From fourteen free lands on, where no land wins, it keeps a draw that is left
  // (weighed as before, a land that loses might be played), and where every land
  // loses it plays the one that leaves the other side the most answers that let
  // it win: "Medium" took one of them on 13 x 13 in a game it won before.
  if (area <= SmallArea && level == Level::Strong) s.snareLands = 14, s.snareNodes = 4e5;
  // Up to 10 x 10 it reads its best eighteen lands further, and fourteen at the
  // second move, within the same budget: the independent players and "Medium" won
  // fewer games against it (see docs/choices.md); on 13 x 13 the independent uct
  // won more.
  if (area <= ShortArea && level == Level::Strong) s.keep = 18, s.widths[1] = 14;
  // Up to 32 x 32 "Strong" judges that the other side keeps the whole of a capture
  // it has in hand: there it was as good as taken by the greedy players, which won
  // a quarter of the games on 19 x 19 and 25 x 25 against the judge that let them
  // keep only four fifths of it.
  if (area <= OpenGroundArea && level == Level::Strong) s.answered = 1.0;
  // Above 32 x 32 much of the field lies open for long, and the judge counts the
  // open ground by which side reaches it first, half a land each (on 19 x 19 and
  // 25 x 25 it made both levels weaker).
  // Its walk makes a judgement about a sixth dearer: the budget is that much
  // smaller, so that an answer on 50 x 37 takes the time it took without it.
  if (area > OpenGroundArea) s.openWeight = 0.5, s.openReach = OpenReachAll, s.budget *= 0.85;
  // From 14 x 14 to 32 x 32 "Strong" tries only one of the free lands walled in
  // by itself and none walled in by the other side: late in a game most free
  // lands lie so, and the work they took lets it read a move deeper there.
  if (area > SmallArea && area <= OpenGroundArea && level == Level::Strong) s.oneWalled = true;
  return s;
}

// The field up to which the budget is spent whole, and the one above which it
// shrinks in proportion to the lands.
constexpr int BudgetArea = 13 * 13;
constexpr int LandsBudgetArea = 32 * 32;

// The value of a position whose game is over, per land of the margin.
constexpr double Final = 1000;

struct Try {
  Land land;
  double value;
};

class Thinker {
 public:
  explicit Thinker(const std::atomic<bool>* stop) : stop_(stop) {}

  Land choose(const TGameRecord& position, Level level) {
    SearchBoard root(position);
    root.findPockets();
    const double lands = double(root.cols()) * root.rows();
    takeShape(shapeOf(level, lands));
    // A judgement costs more than its lands on a larger field (every land tried
    // for a capture may walk much of it): the budget shrinks with the field.
    shape_.budget *= std::sqrt(std::min(1.0, BudgetArea / lands));
    // Above 32 x 32 the walks of a judgement grow with the field too: an answer on
    // 50 x 37 stays within the second on two cores.
    shape_.budget *= std::min(1.0, LandsBudgetArea / lands);
    std::vector<Try> tries = candidates(root, shape_.tries, shape_.captures);
    if (tries.empty() || stopped()) return {};
    if (tries.size() == 1) return tries.front().land;
    if (root.freeLands() <= shape_.endLands) {
      Land exact;
      if (readToEnd(root, exact)) return stopped() ? Land{} : exact;
      if (root.freeLands() <= shape_.snareLands && snare(root, tries, exact)) return stopped() ? Land{} : exact;
    }

    // Every land one move ahead.
    for (Try& t : tries) {
      if (stopped()) return {};
      t.value = oneAhead(root, t.land);
    }
    std::stable_sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.value > b.value; });
    if (shape_.keep <= 1 || shape_.depth <= 1) return tries.front().land;
    tries.resize(std::min<std::size_t>(tries.size(), std::size_t(shape_.keep)));

    // Deeper, one move more at a time, while the work lasts. The lands are dealt
    // out in turn to two lanes, each read on a thread of its own with a board, a
    // work space and a budget of its own; the lanes' values are merged in the order
    // of the lands, so the choice is the same on any number of cores.
    Thinker helper(stop_);
    helper.takeShape(shape_);
    SearchBoard helperRoot(root);
    helperRoot.ownSpace();
    Land best = tries.front().land;
    for (int depth = 2; depth <= shape_.depth; ++depth) {
      bool helperDone = true;
      std::thread helperThread([&] { helperDone = helper.readLane(helperRoot, tries, 1, depth); });
      const bool done = readLane(root, tries, 0, depth);
      helperThread.join();
      if (!done || !helperDone || stopped() || helper.stopped()) break;
      Land found;
      double alpha = -1e18;
      for (const Try& t : tries)
        if (t.value > alpha) alpha = t.value, found = t.land;
      best = found;
      std::stable_sort(tries.begin(), tries.end(), [](const Try& a, const Try& b) { return a.value > b.value; });
      if (work_ > shape_.budget || helper.work_ > shape_.budget) break;
    }
    return stopped() ? Land{} : best;
  }

 private:
  // How to think, the judge's settings included.
  void takeShape(const Shape& shape) {
    shape_ = shape;
    outlook_.setAnsweredShare(shape.answered);
    outlook_.setOpenGround(shape.openWeight, shape.openReach);
  }

  // Reads the lands of `lane` (every second one of `tries`, from the first or the
  // second) `depth` moves deep and leaves their values there; false when the work
  // or the search ran out first.
  bool readLane(const SearchBoard& root, std::vector<Try>& tries, int lane, int depth) {
    double alpha = -1e18;
    // A reading is given up when it would spend more than a quarter more than the
    // budget.
    hardLimit_ = 1.25 * shape_.budget;
    for (std::size_t k = std::size_t(lane); k < tries.size(); k += 2) {
      if (stopped()) return false;
      SearchBoard child(root);
      child.play(tries[k].land.col, tries[k].land.row);
      const double v = -search(child, depth - 1, 1, -1e18, -alpha);
      if (work_ > hardLimit_) return false;
      tries[k].value = v;
      alpha = std::max(alpha, v);
    }
    return true;
  }

  // The game read to its end from `root`: every free land tried at every move, the
  // positions met twice looked up by their hash. True with the best land in `best`
  // when the reading ended within `endNodes` positions.
  bool readToEnd(const SearchBoard& root, Land& best) {
    open_.clear();
    for (int c = 1; c <= root.cols(); ++c)
      for (int r = 1; r <= root.rows(); ++r)
        if (root.at(c, r) == FreeLand) open_.push_back(c * GridSize + r);
    table_.assign(std::size_t(1) << TableBits, Entry{});
    nodes_ = 0;
    nodeLimit_ = shape_.endNodes;
    // Only a win is worth the reading: whether some land leaves the other side a
    // loss, the margin aside (a window of one land, read much faster than the
    // margin itself).
    int move = -1;
    const int v = exact(root, 0, 1, &move);
    const bool won = nodes_ <= nodeLimit_ && !stopped() && v >= 1 && move >= 0;
    if (!won) return false;
    best = {open_[std::size_t(move)] / GridSize, open_[std::size_t(move)] % GridSize};
    return true;
  }

  // No land of `root` wins (readToEnd said so, and its table still holds). Where a
  // draw is left, `tries` is cut down to the lands that keep it, to be weighed as
  // in any other position (false), or the one such land goes into `best` when no
  // land of `tries` keeps it (true). Where every land loses, the one after which
  // most answers of the other side let this side win goes into `best` (true);
  // when no answer does, false. False and `tries` as they were when the reading
  // took more than `snareNodes` positions.
  bool snare(const SearchBoard& root, std::vector<Try>& tries, Land& best) {
    nodes_ = 0;
    const double limit = shape_.snareNodes;
    const auto over = [&] { return nodes_ > limit || stopped(); };
    nodeLimit_ = limit;
    const bool draw = exact(root, -1, 0) >= 0;
    if (over()) return false;
    std::vector<int> kept;
    int most = 0, bestMove = -1;
    for (std::size_t k = 0; k < open_.size(); ++k) {
      const int m = open_[k];
      if (root.at(m / GridSize, m % GridSize) != FreeLand) continue;
      SearchBoard child(root);
      child.play(m / GridSize, m % GridSize);
      // A draw is kept when the other side cannot win after this land.
      if (draw && exact(child, 0, 1) >= 1) continue;
      if (over()) return false;
      kept.push_back(m);
      if (draw) continue;
      int wrong = 0;
      for (std::size_t j = 0; j < open_.size(); ++j) {
        const int a = open_[j];
        if (child.at(a / GridSize, a % GridSize) != FreeLand) continue;
        SearchBoard answer(child);
        answer.play(a / GridSize, a % GridSize);
        wrong += exact(answer, 0, 1) >= 1;
        if (over()) return false;
      }
      if (wrong > most) most = wrong, bestMove = m;
    }
    if (bestMove >= 0) {
      best = {bestMove / GridSize, bestMove % GridSize};
      return true;
    }
    std::vector<Try> held;
    for (const Try& t : tries)
      if (std::find(kept.begin(), kept.end(), t.land.col * GridSize + t.land.row) != kept.end()) held.push_back(t);
    if (held.empty() && !kept.empty()) {
      best = {kept.front() / GridSize, kept.front() % GridSize};
      return true;
    }
    if (!held.empty()) tries = held;
    return false;
  }

  struct Entry {
    std::uint64_t key = 0;
    int value = 0;
    std::int8_t bound = 0;  // 0 none, 1 exact, 2 at least, 3 at most
    std::int8_t move = -1;
  };
  static constexpr int TableBits = 17;  // more places than positions read

  // The position's hash: a mix of every land of open_ with what stands on it.
  std::uint64_t hashOf(const SearchBoard& b) const {
    const std::uint8_t* cells = &b.record().Cells[0][0];
    std::uint64_t h = b.toMove() == BlueLand ? 0x9E3779B97F4A7C15ull : 0;
    for (std::size_t k = 0; k < open_.size(); ++k) {
      std::uint64_t x = (std::uint64_t(k) << 2 | cells[open_[k]]) + 0x632BE59BD9B4E019ull;
      x ^= x >> 31, x *= 0xBF58476D1CE4E5B9ull, x ^= x >> 27, x *= 0x94D049BB133111EBull, x ^= x >> 31;
      h ^= x;
    }
    return h;
  }

  // The margin of lands at the end of the game for the side to move of b, within
  // (alpha, beta); its best land's number in open_ into `move`.
  int exact(const SearchBoard& b, int alpha, int beta, int* move = nullptr) {
    const std::uint8_t me = b.toMove(), them = otherSide(me);
    if (b.freeLands() == 0) return b.lands(me) - b.lands(them);
    if (++nodes_ > nodeLimit_ || stopped()) return 0;
    const std::uint64_t key = hashOf(b);
    Entry& e = table_[key & ((std::size_t(1) << TableBits) - 1)];
    int hint = -1;
    if (e.key == key && e.bound != 0) {
      hint = e.move;
      if (!move) {
        if (e.bound == 1) return e.value;
        if (e.bound == 2 && e.value >= beta) return e.value;
        if (e.bound == 3 && e.value <= alpha) return e.value;
      }
    }
    // The land found best when the position was met before first, then captures,
    // its own before the other side's.
    std::vector<std::pair<int, int>> order;
    const std::uint8_t* cells = &b.record().Cells[0][0];
    for (std::size_t k = 0; k < open_.size(); ++k) {
      if (cells[open_[k]] != FreeLand) continue;
      const int c = open_[k] / GridSize, r = open_[k] % GridSize;
      int weight = int(k) == hint ? 1 << 20 : 2 * b.captureIf(c, r, me) + b.captureIf(c, r, them);
      order.push_back({-weight, int(k)});
    }
    std::stable_sort(order.begin(), order.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    const int alpha0 = alpha;
    int best = -100000, bestMove = -1;
    for (const auto& [w, k] : order) {
      SearchBoard child(b);
      child.play(open_[std::size_t(k)] / GridSize, open_[std::size_t(k)] % GridSize);
      const int v = -exact(child, -beta, -alpha);
      if (nodes_ > nodeLimit_ || stopped()) return 0;
      if (v > best) best = v, bestMove = k;
      alpha = std::max(alpha, v);
      if (alpha >= beta) break;
    }
    e.key = key;
    e.value = best;
    e.move = std::int8_t(bestMove);
    e.bound = best <= alpha0 ? 3 : best >= beta ? 2 : 1;
    if (move) *move = bestMove;
    return best;
  }

  bool stopped() {
    if (!stopped_ && stop_ && stop_->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  static double area(const SearchBoard& b) { return double(b.cols()) * b.rows(); }

  // The side to move's outlook after the other side's move `land`, from its side.
  double oneAhead(const SearchBoard& b, const Land& land) {
    SearchBoard child(b);
    child.play(land.col, land.row);
    return -leaf(child);
  }

  double leaf(const SearchBoard& b) {
    work_ += area(b);
    if (b.freeLands() == 0) return Final * (b.lands(b.toMove()) - b.lands(otherSide(b.toMove())));
    return outlook_.judge(b);
  }

  // Alpha-beta from the side to move of b, `depth` moves more. Every land worth
  // trying is judged one move ahead; the best `widths[ply]` of them are read
  // further (all of them count at the last move).
  double search(const SearchBoard& b, int depth, int ply, double alpha, double beta) {
    if (depth == 0 || b.freeLands() == 0 || stopped() || work_ > hardLimit_) return leaf(b);
    std::vector<Try> tries = candidates(b, shape_.tries, shape_.captures);
    for (Try& t : tries) t.value = oneAhead(b, t.land);
    std::stable_sort(tries.begin(), tries.end(), [](const Try& x, const Try& y) { return x.value > y.value; });
    if (depth == 1) return tries.empty() ? leaf(b) : tries.front().value;
    double best = -1e18;
    const int width = shape_.widths[ply];
    for (int k = 0; k < int(tries.size()) && k < width; ++k) {
      SearchBoard child(b);
      child.play(tries[k].land.col, tries[k].land.row);
      const double v = -search(child, depth - 1, ply + 1, -beta, -alpha);
      best = std::max(best, v);
      alpha = std::max(alpha, v);
      if (alpha >= beta) break;
    }
    return best;
  }

  // The lands worth trying for the side to move: its best captures, the lands where
  // the other side captures most, then the quiet lands by what lies around them,
  // `quiet` of them; each land once.
  std::vector<Try> candidates(const SearchBoard& b, int quiet, int captures) {
    const std::uint8_t me = b.toMove();
    std::vector<Try> out;
    const auto add = [&](const Land& l, double order) {
      for (const Try& t : out)
        if (t.land == l) return false;
      out.push_back({l, order});
      return true;
    };
    for (const std::uint8_t side : {me, otherSide(me)}) {
      const std::uint16_t* counts = nullptr;
      outlook_.threats(b, side, &counts);
      found_.clear();
      for (int c = 1; c <= b.cols(); ++c)
        for (int r = 1; r <= b.rows(); ++r) {
          const std::uint16_t n = counts[c * GridSize + r];
          if (n != NoTrial && n > 0) found_.push_back({{c, r}, double(n)});
        }
      std::stable_sort(found_.begin(), found_.end(), [](const Try& x, const Try& y) { return x.value > y.value; });
      for (int k = 0; k < int(found_.size()) && k < captures; ++k) add(found_[k].land, found_[k].value);
    }
    quietLands(b, me);
    const int keep = std::min<int>(quiet + int(out.size()), int(found_.size()));
    std::partial_sort(found_.begin(), found_.begin() + keep, found_.end(), [](const Try& x, const Try& y) {
      if (x.value != y.value) return x.value > y.value;
      return x.land.col != y.land.col ? x.land.col < y.land.col : x.land.row < y.land.row;
    });
    for (int k = 0, taken = 0; k < keep && taken < quiet; ++k) taken += add(found_[k].land, 0);
    return out;
  }

  // Every free land next to a land taken (corners too), or every free land when
  // none is, into found_ with what lies around it: a wall of its own that it
  // extends, the other side's lands that it meets, two runs of its own that it
  // joins.
  void quietLands(const SearchBoard& b, std::uint8_t me) {
    found_.clear();
    const std::uint8_t* cells = &b.record().Cells[0][0];
    constexpr int Ring[8] = {-1, GridSize - 1, GridSize, GridSize + 1, 1, -GridSize + 1, -GridSize, -GridSize - 1};
    const std::uint8_t them = otherSide(me);
    if (shape_.oneWalled) outlook_.walledFree(b, walled_);
    bool passKept = false;
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r) {
        const int i = c * GridSize + r;
        if (cells[i] != FreeLand) continue;
        if (shape_.oneWalled && walled_[i]) {
          // Walled in by the side to move: one such land, tried first of the quiet
          // ones, stands for all of them (a move that changes nothing); walled in
          // by the other side: lost at once.
          if (walled_[i] == me && !passKept) passKept = true, found_.push_back({{c, r}, 100});
          continue;
        }
        int mine = 0, theirs = 0, runs = 0;
        bool before = cells[i + Ring[7]] == me;
        for (const int s : Ring) {
          const bool here = cells[i + s] == me;
          mine += here;
          theirs += cells[i + s] == them;
          runs += here && !before;
          before = here;
        }
        if (mine + theirs == 0) continue;
        found_.push_back({{c, r}, 3.0 * std::min(mine, 2) + 2.0 * std::min(theirs, 3) + (runs >= 2 ? 2 : 0)});
      }
    if (!found_.empty()) return;
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r)
        if (cells[c * GridSize + r] == FreeLand) found_.push_back({{c, r}, 0});
  }

  const std::atomic<bool>* stop_;
  bool stopped_ = false;
  Shape shape_{};
  double work_ = 0;  // lands of the positions judged
  double hardLimit_ = 1e300;
  Outlook outlook_;
  std::vector<Try> found_;
  std::vector<int> open_;  // the free lands of a reading to the end
  std::vector<Entry> table_;
  std::vector<std::uint8_t> walled_;  // the sides that wall in each free land (Outlook::walledFree)
  double nodes_ = 0;
  double nodeLimit_ = 0;  // the positions a reading to the end may take
};

}  // namespace

Land chooseLand(const TGameRecord& position, Level level, const std::atomic<bool>* stop) {
  if (position.FreeLands == 0) return {};
  if (int(position.ColCount) * position.RowCount > WholeFieldArea) return windowSearch(position, level, stop);
  Thinker thinker(stop);
  return thinker.choose(position, level);
}
