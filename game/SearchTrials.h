#pragma once

// The trial counts of the computer's search, for every land it tries at once.
//
// The search tries, for one side (the mover), every free land that touches at least
// two of the mover's lands, corners included. A trial's count is what the capture
// fill would give the mover right after it took that land: the lands of every pocket
// on the field that holds a land of the other side. Trying the lands one by one
// costs one flood of the field each; trialCounts finds every count at once, with the
// same results, in phases that the code keeps in game/trials/ (docs/search.md tells
// them with their words and invariants):
//  1. the cell classes: what each cell is for the mover; a field with no land to try
//     or no enemy land is done (every count 0);
//  2. the filter: the open area and the pockets flooded a column at a time, and the
//     lands that cut nothing off told from their neighbourhoods, all at once; they
//     keep the count with nothing taken;
//  3. the floods of one land at a time: each land left, unless the walls around it
//     tell that it cuts nothing, is tried on its own with small floods of the parts
//     it leaves, while they cost less than the walks;
//  4. otherwise the walks with low-links: depth-first walks of the pockets and of the
//     open area, which give every count at once; where the corridors wind, the open
//     area's walk goes first and finds the open area itself;
//  5. a field whose corridors run across the rows is tried turned over its diagonal
//     (where the processor has SSE2), so that the walks step along the columns.
//
// Every search owns a work space (TrialSpace) and hands it in: two searches with
// spaces of their own never meet, whatever threads run them. The search of the game
// in progress (poisk), and the tests that ask for counts of it, use the work space of
// their thread.

#include <cstdint>
#include <memory>

struct TGameRecord;
namespace trials {
struct Space;
}

// The count of a cell that is not tried.
constexpr std::uint16_t NoTrial = 0xFFFF;

// The land with the highest count of a call: the first in scan order (columns, then
// rows, ascending) among those with that count. With no count above 0, col and row
// stay 0; tried tells whether any land was tried.
struct BestTrial {
  bool tried = false;
  std::uint16_t count = 0;
  int col = 0, row = 0;
};

// The ways the counts can be found. Each gives every count alike; the search chooses
// for each field the way that costs least. Tests force each in turn.
enum class TrialWay : std::uint8_t {
  Chosen,        // as the field asks
  Floods,        // the filter, then every land left tried on its own, however many
  PocketsFirst,  // the walks: the pockets, then the open area
  OpenFirst,     // the walks: the open area first (the pockets first again where it
                 // touched one)
};
enum class TrialTurn : std::uint8_t {
  Chosen,  // as the field asks
  AsIs,    // never turned
  Turned,  // always turned over its diagonal (where the processor can)
};
struct TrialStrategy {
  TrialWay way = TrialWay::Chosen;
  TrialTurn turn = TrialTurn::Chosen;
};
// Whether this build can try a field turned over (it takes the processor's SSE2).
bool trialsCanTurn();

// A search's work space for the trial counts (about 7 MB): the counts of its last
// call, and everything a call finds on its way.
class TrialSpace {
 public:
  TrialSpace();
  ~TrialSpace();
  TrialSpace(const TrialSpace&) = delete;
  TrialSpace& operator=(const TrialSpace&) = delete;

  // For tests: the way every later call finds the counts.
  void force(TrialStrategy strategy);
  TrialStrategy strategy() const;

  // The work space of the calling thread, made at its first use.
  static TrialSpace& ofThisThread();

 private:
  friend const std::uint16_t* trialCounts(TrialSpace& space, const TGameRecord& position, std::uint8_t mover);
  friend BestTrial bestTrial(const TrialSpace& space);
  std::unique_ptr<trials::Space> space_;
};

// Finds the trial counts for `mover` (1 or 2, the other side being the opponent) on
// the field of `position`. Returns them indexed column * 256 + row: the count for
// every land tried, NoTrial for every other cell of the field and its ring. The
// array belongs to `space` and stays valid until its next call. Reads only Cells,
// ColCount and RowCount of the position; writes nothing but the space. A field
// larger than 254 x 254, whose ring would lie outside the grid, gets no trials.
const std::uint16_t* trialCounts(TrialSpace& space, const TGameRecord& position, std::uint8_t mover);
// The same for the game in progress, in the work space of the calling thread.
const std::uint16_t* trialCounts(std::uint8_t mover);

// The land with the highest count of the space's last call.
BestTrial bestTrial(const TrialSpace& space);
// The same for the last call in the work space of the calling thread.
BestTrial bestTrial();
