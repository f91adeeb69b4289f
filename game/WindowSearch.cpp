#include "game/WindowSearch.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "game/Appraisal.h"
#include "game/Outlook.h"
#include "game/SearchBoard.h"
#include "game/SearchTrials.h"

namespace {


// How far a level looks: at most so many moves ahead, and at each of them how
// many quiet lands, own captures, lands that stop a capture of the other side and
// lands beside groups hemmed in (the fights) it tries; the work it may spend, in
// cells walked. A search deeper than one move is given up when the work runs out,
// and the deepest one completed decides.
struct Shape {
  int depth;
  int widths[3];
  int captures[3];
  int stops[3];
  int fights[3];
  double budget;
};

// "Medium" weighs each of its tries by the other side's answer (settle). "Strong"
// looks three moves ahead, its try, the other side's answer and its own next move,
// with the fights at each of them, each line weighed by the other side's answer;
// when the budget runs out (a rare position with captures everywhere) its first
// move's reading decides. Both try the fights first and few quiet lands: a level
// that tried mostly the quiet lands that gain most by the lines spread single lands
// over the field, which the rivals walled in one by one (on 64 x 64 they won every
// game against either level by 1 300 to 2 900 lands; with the fights the levels
// won every game).
Shape shapeOf(Level level) {
  if (level == Level::Strong) return {3, {3, 8, 6}, {6, 4, 3}, {6, 4, 3}, {12, 6, 4}, 16e6};
  return {1, {3}, {4}, {4}, {12}, 0};
}

// What a capture of n lands standing ready is worth to its side, in the
// appraisal's lands: about twice its count, as its enemy lands change hands.
constexpr double CaptureWorth = 2;

// On a large field the moves after the first are thought out on a window around
// the first one: the lands it changed and so many lands around them.
constexpr int WholeFieldArea = 48 * 48;
constexpr int WindowMargin = 12;
constexpr int MaxChange = 40;

struct Try {
  Land land;
  double order;
};

class Thinker {
 public:
  explicit Thinker(const std::atomic<bool>* stop) : stop_(stop) {}

  Land choose(const SearchBoard& position, const Shape& shape) {
    shape_ = shape;
    SearchBoard root(position);
    root.findPockets();
    windowed_ = root.cols() * root.rows() > WholeFieldArea;
    // Pockets that the side to move takes with any move are taken first, once: the
    // lands tried are weighed after them, and each trial floods no more than its
    // own move calls for.
    if (windowed_) root.takePockets();
    // Where those pockets hold every free land left, any land is the whole move.
    if (root.freeLands() == 0) return firstFree(position);
    std::vector<Try> tries = candidates(root, 0);
    if (windowed_) {
      around_ = std::make_unique<Surroundings>();
      rootRace_ = std::make_unique<Surroundings>();
      for (const std::uint8_t side : {BlueLand, RedLand})
        for (int c = 0; c <= root.cols() + 1; ++c)
          for (int r = 0; r <= root.rows() + 1; ++r)
            rootRace_->race[side - 1][c * GridSize + r] = appraisal_.race(side, c, r);
    }

    // Each reading ends with the other side to move, so that every line is weighed
    // by its answer alike: one move, then three. A line that ended with the side to
    // move's own capture took it for granted and read two moves worse than one.
    Land best;
    for (depth_ = 1; depth_ <= shape.depth; depth_ += 2) {
      Land found;
      double alpha = -1e18;
      outOfWork_ = false;
      for (const Try& t : tries) {
        if (stopped() || (outOfWork_ = depth_ > 1 && work_ > shape_.budget)) break;
        const double score = valueOf(root, t.land, alpha);
        if (score > alpha) alpha = score, found = t.land;
      }
      if (stopped()) return {};
      if (outOfWork_) break;
      best = found;
      // The best land first at the next depth.
      std::stable_partition(tries.begin(), tries.end(), [&](const Try& t) { return t.land == best; });
    }
    return best;
  }

 private:
  bool stopped() {
    if (!stopped_ && stop_ && stop_->load(std::memory_order_relaxed)) stopped_ = true;
    return stopped_;
  }

  // The first move's worth, at least as good as `alpha` to tell exactly.
  double valueOf(const SearchBoard& root, const Land& land, double alpha) {
    SearchBoard child(root);
    child.play(land.col, land.row);
    work_ += area(root);
    if (!windowed_) return -search(child, 1, -1e18, -alpha);
    // The window, and what it was worth before the move, as the measure of the move.
    FieldRect w = child.lastChange();
    // A move that takes pockets all over the field (as every move does where
    // pockets stand everywhere) is weighed around the land itself: what it takes
    // far away every other move takes too.
    if (w.width() > MaxChange || w.height() > MaxChange) w = {land.col, land.row, land.col, land.row};
    w = {std::max(1, w.c0 - WindowMargin), std::max(1, w.r0 - WindowMargin), std::min(root.cols(), w.c1 + WindowMargin),
         std::min(root.rows(), w.r1 + WindowMargin)};
    surround(root, w);
    const SearchBoard before(root, w), after(child, w);
    appraisal_.of(before, false, around_.get());
    work_ += area(before);
    const double base = appraisal_.margin(root.toMove());
    // The other side's best capture that lies beyond the window still stands after
    // the move: its enemy lands change hands, its free lands become the other
    // side's.
    double lost = 0;
    for (const Try& t : threats_)
      if (!(t.land == land) && !inside(w, t.land)) {
        lost = CaptureWorth * t.order;
        break;
      }
    return -search(after, 1, -1e18, -alpha - base - lost) - base - lost;
  }

  static Land firstFree(const SearchBoard& b) {
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r)
        if (b.at(c, r) == FreeLand) return {c, r};
    return {};
  }

  // Whether a land is taken within two steps (corners too) of (c, r).
  static bool nearLands(const SearchBoard& b, int c, int r) {
    for (int cc = std::max(1, c - 2); cc <= std::min(b.cols(), c + 2); ++cc)
      for (int rr = std::max(1, r - 2); rr <= std::min(b.rows(), r + 2); ++rr)
        if (b.at(cc, rr) == BlueLand || b.at(cc, rr) == RedLand) return true;
    return false;
  }

  static bool inside(const FieldRect& w, const Land& l) {
    return l.col >= w.c0 && l.col <= w.c1 && l.row >= w.r0 && l.row <= w.r1;
  }

  // The lands where `side` would capture something in `b`, with the trial counts,
  // the largest first.
  std::vector<Try> captureLands(const SearchBoard& b, std::uint8_t side) {
    std::vector<Try> found;
    const std::uint16_t* counts = trialCounts(trials_, b.record(), side);
    work_ += 2 * area(b);
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r) {
        const std::uint16_t n = counts[c * GridSize + r];
        if (n != NoTrial && n > 0) found.push_back({{c, r}, double(n)});
      }
    std::stable_sort(found.begin(), found.end(), [](const Try& x, const Try& y) { return x.order > y.order; });
    return found;
  }

  // What lies around window w of the root's field.
  void surround(const SearchBoard& root, const FieldRect& w) {
    for (int side = 0; side < 2; ++side)
      for (int c = 0; c <= w.width() + 1; ++c)
        for (int r = 0; r <= w.height() + 1; ++r) {
          if (c != 0 && c != w.width() + 1 && r != 0 && r != w.height() + 1) continue;
          const int fc = w.c0 + c - 1, fr = w.r0 + r - 1;
          const bool edge = fc < 1 || fc > root.cols() || fr < 1 || fr > root.rows();
          around_->race[side][c * GridSize + r] = edge ? 0 : rootRace_->race[side][fc * GridSize + fr];
        }
  }

  static double area(const SearchBoard& b) { return double(b.cols()) * b.rows(); }

  // The side to move's outlook: the best of its tries, each answered as well as the
  // other side can.
  double search(const SearchBoard& b, int ply, double alpha, double beta) {
    if (ply == depth_ || b.freeLands() == 0) return settle(b);
    const std::vector<Try> tries = candidates(b, ply);
    double best = -1e18;
    for (const Try& t : tries) {
      if (stopped() || (outOfWork_ = outOfWork_ || work_ > shape_.budget)) break;
      SearchBoard child(b);
      child.play(t.land.col, t.land.row);
      work_ += area(b);
      const double score = -search(child, ply + 1, -beta, -alpha);
      best = std::max(best, score);
      alpha = std::max(alpha, score);
      if (alpha >= beta) break;
    }
    return best;
  }

  // The best and second best trial counts of `side` in `b`, and the land of the
  // best, found with the trial counts of all lands at once.
  Threats ready(const SearchBoard& b, std::uint8_t side) {
    const std::uint16_t* counts = trialCounts(trials_, b.record(), side);
    work_ += 2 * area(b);
    Threats out;
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r) {
        const std::uint16_t n = counts[c * GridSize + r];
        if (n == NoTrial || n == 0) continue;
        if (n > out.best) out.second = out.best, out.best = n, out.col = c, out.row = r;
        else if (n > out.second) out.second = n;
      }
    return out;
  }

  // The side to move's margin with the captures that stand ready on either side,
  // the better of two ways on: it stops the other side's best capture, which keeps
  // its second (two captures at once cannot both be stopped); or it takes its own
  // best, and the other side then takes its best. Weighed so, a move that makes two
  // threats at once gains, and one that leaves two of the other side's standing
  // loses (against the tournament's greedy player on 64 x 64 "Medium" won 6 games
  // of 16 when the side to move only took its own best capture, 15 with this).
  double settle(const SearchBoard& b) {
    const std::uint8_t me = b.toMove(), them = otherSide(me);
    if (b.freeLands() == 0) return double(b.lands(me) - b.lands(them));
    const Threats mine = ready(b, me), theirs = ready(b, them);
    appraisal_.of(b, false, around_.get());
    work_ += area(b);
    const double quiet = appraisal_.margin(me) - CaptureWorth * theirs.second;
    if (mine.best == 0) return quiet;
    SearchBoard after(b);
    after.play(mine.col, mine.row);
    const Threats back = ready(after, them);
    appraisal_.of(after, false, around_.get());
    work_ += 2 * area(b);
    return std::max(quiet, appraisal_.margin(me) - CaptureWorth * back.best);
  }

  // The lands worth trying for the side to move, in the order to try them: its
  // captures, the lands where the other side would capture, the fights, and the
  // quiet lands that gain most by the lines.
  std::vector<Try> candidates(const SearchBoard& b, int ply) {
    const std::uint8_t me = b.toMove();
    std::vector<Try> out;
    const auto add = [&](const Land& l, double order) {
      for (const Try& t : out)
        if (t.land == l) return false;
      out.push_back({l, order});
      return true;
    };
    const auto largest = [&](std::uint8_t side, int most, double base) {
      std::vector<Try> found = captureLands(b, side);
      for (int k = 0; k < int(found.size()) && k < most; ++k) add(found[k].land, base + found[k].order);
      return found;
    };
    largest(me, shape_.captures[ply], 2e6);
    std::vector<Try> theirs = largest(otherSide(me), shape_.stops[ply], 1e6);
    // At the root, the other side's captures are those that a move leaves standing
    // beyond its window (valueOf).
    if (ply == 0) threats_ = std::move(theirs);

    appraisal_.of(b, true, ply == 0 ? nullptr : around_.get());
    work_ += 2 * area(b);
    const int fights = shape_.fights[ply];
    for (int k = 0, taken = 0; k < int(appraisal_.hemmedLands().size()) && taken < fights; ++k) {
      const HemmedLand& h = appraisal_.hemmedLands()[std::size_t(k)];
      taken += add({h.col, h.row}, h.urgency);
    }
    // On a large field the quiet lands lie near the lands taken: a single land far
    // out in the open seems to gain much by the lines, and leaves the fight.
    quiet_.clear();
    for (int c = 1; c <= b.cols(); ++c)
      for (int r = 1; r <= b.rows(); ++r)
        if (b.at(c, r) == FreeLand && (!windowed_ || nearLands(b, c, r)))
          quiet_.push_back({{c, r}, appraisal_.lineGain(c, r, me)});
    if (quiet_.empty())
      for (int c = 1; c <= b.cols(); ++c)
        for (int r = 1; r <= b.rows(); ++r)
          if (b.at(c, r) == FreeLand) quiet_.push_back({{c, r}, appraisal_.lineGain(c, r, me)});
    // The best of them, ties in scan order.
    const auto better = [](const Try& x, const Try& y) {
      if (x.order != y.order) return x.order > y.order;
      return x.land.col != y.land.col ? x.land.col < y.land.col : x.land.row < y.land.row;
    };
    const int width = shape_.widths[ply];
    const int keep = std::min<int>(width + int(out.size()), int(quiet_.size()));
    std::partial_sort(quiet_.begin(), quiet_.begin() + keep, quiet_.end(), better);
    for (int k = 0, taken = 0; k < keep && taken < width; ++k) taken += add(quiet_[k].land, quiet_[k].order);
    return out;
  }

  const std::atomic<bool>* stop_;
  bool stopped_ = false;
  Shape shape_{};
  int depth_ = 1;
  double work_ = 0;  // cells walked so far
  bool outOfWork_ = false;
  bool windowed_ = false;
  Appraisal appraisal_;
  TrialSpace trials_;  // the work space of the trial counts
  std::unique_ptr<Surroundings> around_;    // of the window being thought about
  std::unique_ptr<Surroundings> rootRace_;  // the race of every land of the root's field
  std::vector<Try> quiet_;
  std::vector<Try> threats_;  // the other side's capture lands at the root, the largest first
};

// While every land taken lies within a rectangle that, with a ring of free lands
// around it, fits a field that "Strong" searches whole, its search on that rectangle
// alone is exact: a region that reaches the rectangle's border reaches the field's
// edge over the free lands beyond. The early moves on a large field are so thought
// out by the stronger search. The rectangle stays within 32 x 32: a larger one
// that the early moves of a 254 x 254 game leave, crowded at its fronts and open
// inside, took a second on two cores (a 30 x 39 rectangle at the 455th move of a
// game against the greedy rival), while the windowed search answers there in a
// twentieth of it.
constexpr int ExactRing = 2;
constexpr int ExactArea = 32 * 32;

FieldRect exactWindow(const SearchBoard& board) {
  FieldRect taken;
  for (int c = 1; c <= board.cols(); ++c)
    for (int r = 1; r <= board.rows(); ++r)
      if (board.at(c, r) != FreeLand) taken.add(c, r);
  if (taken.empty()) return {};
  const FieldRect w{std::max(1, taken.c0 - ExactRing), std::max(1, taken.r0 - ExactRing),
                    std::min(board.cols(), taken.c1 + ExactRing), std::min(board.rows(), taken.r1 + ExactRing)};
  if (w.width() * w.height() > ExactArea || (w.width() == board.cols() && w.height() == board.rows())) return {};
  return w;
}

}  // namespace

Land windowSearch(const TGameRecord& position, Level level, const std::atomic<bool>* stop) {
  const SearchBoard board(position);
  if (level == Level::Strong) {
    if (const FieldRect w = exactWindow(board); !w.empty()) {
      const SearchBoard cut(board, w);
      const Land land = chooseLand(cut.record(), level, stop);
      return land.col == 0 ? land : Land{w.c0 + land.col - 1, w.r0 + land.row - 1};
    }
  }
  Thinker thinker(stop);
  return thinker.choose(board, shapeOf(level));
}
