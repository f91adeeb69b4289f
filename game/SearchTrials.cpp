// The trial counts: the choice of the way that finds them for a field, and the best
// trial. The phases live in game/trials/; docs/search.md tells their words, the
// order in which they are tried and what each one leaves.

#include "game/SearchTrials.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>

#include "game/GameRecord.h"
#include "game/trials/Space.h"

using namespace trials;

namespace {

// Every count of the field of `position`, into s.trial.
void countTrials(Space& s, const TGameRecord& position, std::uint8_t mover) {
  s.field = {&position, position.ColCount, position.RowCount};
  const int cols = s.field.cols, rows = s.field.rows;
  s.triedKnown = cols <= MaxFieldSize && rows <= MaxFieldSize;
  if (!s.triedKnown) {  // no ring inside the grid: nothing to try
    std::fill(std::begin(s.trial), std::end(s.trial), NoTrial);
    return;
  }
  std::memset(s.trial, 0xFF, std::size_t(cols + 2) * GridSize * sizeof s.trial[0]);  // NoTrial
  if (s.readyColumns < cols + 2) {  // the parts carried over from call to call, in columns first used
    const std::size_t from = std::size_t(s.readyColumns) * GridSize, cells = std::size_t(cols + 2 - s.readyColumns) * GridSize;
    std::memset(&s.walks.pocketMask[from], 0, cells * sizeof s.walks.pocketMask[0]);
    std::memset(&s.floods.seenBy[from], 0, cells * sizeof s.floods.seenBy[0]);
    s.readyColumns = cols + 2;
  }
  forgetWalks(s);
  const Census census = classify(s.cells, s.field, mover);
  if (!census.tried) return;  // nothing to try
  if (!census.enemy) {        // no pocket can hold an enemy: every count is 0
    for (int c = 1; c <= cols; ++c) forRows(s.cells.tried[c], [&](int r) { s.trial[c * GridSize + r] = 0; });
    return;
  }
  const TrialWay way = s.strategy.way;

  // Most lands at once by the filter, the few left one at a time: unless the open
  // area winds, or too many lands are left, or their floods would cost more than the
  // walks.
  if (way == TrialWay::Chosen || way == TrialWay::Floods) {
    const bool always = way == TrialWay::Floods;
    const int left = countLandsCuttingNothing(s, always);
    if (left == 0 || (left > 0 && tryCandidates(s, left, always))) return;
    assert(!always && "the floods of one land at a time gave up");
  }

  // The walks, for every land tried. Where the flood by columns gave up (winding
  // corridors), the open area's walk goes first; where it touched a pocket, the walks
  // start again, the pockets first.
  if (way == TrialWay::PocketsFirst) {
    floodOpenArea(s, true);
  } else if (way == TrialWay::OpenFirst) {
    s.filter.openKnown = false;
  }
  if (!s.filter.openKnown && walkOpenThenPockets(s)) return;
  if (!s.filter.openKnown) {
    forgetWalks(s);
    floodOpenArea(s, true);
  }
  walkPocketsThenOpen(s);
}

// Whether to try the field turned over its diagonal.
bool turnedOver(const Space& s, const TGameRecord& position, std::uint8_t mover) {
#if ORV_SSE2
  switch (s.strategy.turn) {
    case TrialTurn::Chosen: return runsAcross(position, mover);
    case TrialTurn::AsIs: return false;
    case TrialTurn::Turned: return position.ColCount <= MaxFieldSize && position.RowCount <= MaxFieldSize;
  }
#endif
  (void)s, (void)position, (void)mover;
  return false;
}

}  // namespace

bool trialsCanTurn() { return ORV_SSE2 != 0; }

TrialSpace::TrialSpace() : space_(new Space) {}
TrialSpace::~TrialSpace() = default;

void TrialSpace::force(TrialStrategy strategy) { space_->strategy = strategy; }
TrialStrategy TrialSpace::strategy() const { return space_->strategy; }

TrialSpace& TrialSpace::ofThisThread() {
  thread_local TrialSpace space;
  return space;
}

const std::uint16_t* trialCounts(TrialSpace& space, const TGameRecord& position, std::uint8_t mover) {
  Space& s = *space.space_;
#if ORV_SSE2
  if (turnedOver(s, position, mover)) {
    turnCells(position, s.turned.position);
    std::fill(std::begin(s.trial), std::end(s.trial), NoTrial);
    countTrials(s, s.turned.position, mover);
    turnBack(s, position);
    return s.trial;
  }
#endif
  countTrials(s, position, mover);
  return s.trial;
}

const std::uint16_t* trialCounts(std::uint8_t mover) { return trialCounts(TrialSpace::ofThisThread(), GameRecord, mover); }

BestTrial bestTrial(const TrialSpace& space) {
  const Space& s = *space.space_;
  BestTrial best;
  if (!s.triedKnown) return best;
  const int cols = s.field.cols, rows = s.field.rows;
#if ORV_SSE2
  // The highest count of each column, eight rows at a time (a land not tried counts 0;
  // counts are compared as signed numbers with the top bit turned over), then the
  // first row of the first column that holds the highest. Rows past the field are
  // not tried.
  const __m128i top = _mm_set1_epi16(short(0x8000)), none = _mm_set1_epi16(short(NoTrial));
  for (int c = 1; c <= cols; ++c) {
    if (!any(s.cells.tried[c])) continue;
    best.tried = true;
    __m128i m = top;
    for (int r = 0; r <= rows; r += 8) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&s.trial[c * GridSize + r]));
      m = _mm_max_epi16(m, _mm_xor_si128(_mm_andnot_si128(_mm_cmpeq_epi16(v, none), v), top));
    }
    m = _mm_max_epi16(m, _mm_srli_si128(m, 8));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 4));
    m = _mm_max_epi16(m, _mm_srli_si128(m, 2));
    if (const std::uint16_t highest = std::uint16_t(_mm_extract_epi16(m, 0) ^ 0x8000); highest > best.count) {
      best.count = highest;
      best.col = c;
    }
  }
  if (best.count > 0)
    for (int r = 1; best.row == 0; ++r)
      if (s.trial[best.col * GridSize + r] == best.count) best.row = r;
#else
  (void)rows;
  for (int c = 1; c <= cols; ++c)
    forRows(s.cells.tried[c], [&](int r) {
      best.tried = true;
      if (const std::uint16_t n = s.trial[c * GridSize + r]; n > best.count) {
        best.count = n;
        best.col = c;
        best.row = r;
      }
    });
#endif
  return best;
}

BestTrial bestTrial() { return bestTrial(TrialSpace::ofThisThread()); }
