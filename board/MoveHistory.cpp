/*
 * Keeps each move as the difference between two states of the game record. BeginMove copies the
 * state before the move, the caller plays it, and EndMove appends the cells that differ to one
 * flat list, where each move's changes start at the end of the previous move's. done_ separates
 * the played moves from those taken back. Undo and Redo shift it over a whole step, after checking
 * that the game still agrees with the move they start from.
 */
#include "board/MoveHistory.h"

#include <cstring>

namespace {

std::uint16_t& countOf(TGameRecord& g, std::uint8_t code) {
  return code == BlueLand ? g.BlueLands : code == RedLand ? g.RedLands : g.FreeLands;
}

}  // namespace

MoveHistory::MoveHistory() : before_(std::make_unique<TGameRecord>()) {}
MoveHistory::~MoveHistory() = default;

void MoveHistory::Clear() {
  changes_.clear();
  moves_.clear();
  done_ = 0;
}

void MoveHistory::BeginMove(const TGameRecord& game) {
  // Only the field's columns and their rings are compared afterwards.
  std::memcpy(before_->Cells, game.Cells, std::size_t(game.ColCount + 2) * GridSize);
  before_->ColCount = game.ColCount;
  before_->RowCount = game.RowCount;
  before_->BlueLands = game.BlueLands;
  before_->RedLands = game.RedLands;
  before_->FreeLands = game.FreeLands;
  before_->BlueToMove = game.BlueToMove;
}

// firstChange(done_) is where the last played move's changes end, or 0 when none is left, so both
// lists are cut at the same move.
void MoveHistory::DropUndone() {
  moves_.resize(done_);
  changes_.resize(firstChange(done_));
}

void MoveHistory::EndMove(const TGameRecord& game, int c, int r, bool startsStep) {
  DropUndone();  // a new move drops the moves that were taken back
  const int rows = game.RowCount;
  for (int col = 1; col <= game.ColCount; ++col) {
    const std::uint8_t* was = &before_->Cells[col][1];
    const std::uint8_t* now = &game.Cells[col][1];
    if (std::memcmp(was, now, std::size_t(rows)) == 0) continue;
    // Row index 0 is field row 1, hence the + 1 in the stored place. Column 3, index 4 gives 3 *
    // 256 + 5 = 773, which undoMove splits again into 773 / 256 = 3 and 773 % 256 = 5.
    for (int row = 0; row < rows; ++row)
      if (was[row] != now[row])
        changes_.push_back({std::uint16_t(col * GridSize + row + 1), was[row], now[row]});
  }
  // The first move kept starts a step whatever the caller says, as there is no earlier one to
  // join.
  const bool joins = !startsStep && done_ > 0;
  moves_.push_back({std::uint32_t(changes_.size()), before_->BlueLands, before_->RedLands, before_->FreeLands,
                    before_->BlueToMove, !joins, std::uint8_t(c), std::uint8_t(r)});
  done_ = moves_.size();
}

bool MoveHistory::matchesBefore(const TGameRecord& game, std::size_t m) const {
  const Move& move = moves_[m];
  if (game.BlueToMove != move.blueToMove || game.BlueLands != move.blue || game.RedLands != move.red ||
      game.FreeLands != move.free)
    return false;
  for (std::size_t k = firstChange(m); k < move.end; ++k)
    if ((&game.Cells[0][0])[changes_[k].cell] != changes_[k].before) return false;
  return true;
}

// The counts after a move are not stored but worked out from those before it: with 10 blue and 20
// free, one land going from free to blue must give 11 and 19. Only the cells the move changed are
// compared, not the whole field.
bool MoveHistory::matchesAfter(const TGameRecord& game, std::size_t m) const {
  const Move& move = moves_[m];
  int blue = move.blue, red = move.red, free = move.free;
  auto count = [&](std::uint8_t code) -> int& { return code == BlueLand ? blue : code == RedLand ? red : free; };
  for (std::size_t k = firstChange(m); k < move.end; ++k) {
    const Change& ch = changes_[k];
    if ((&game.Cells[0][0])[ch.cell] != ch.after) return false;
    --count(ch.before);
    ++count(ch.after);
  }
  return game.BlueToMove == (move.blueToMove ^ 1) && game.BlueLands == blue && game.RedLands == red &&
         game.FreeLands == free;
}

bool MoveHistory::CanUndo(const TGameRecord& game) const { return done_ > 0 && matchesAfter(game, done_ - 1); }

bool MoveHistory::CanRedo(const TGameRecord& game) const { return done_ < moves_.size() && matchesBefore(game, done_); }

// A cell occurs once in a move, so the changes can be put back in any order. `changed` is called
// before the counts and the side to move are restored.
void MoveHistory::undoMove(TGameRecord& game, std::size_t m, const Changed& changed) {
  const Move& move = moves_[m];
  std::uint8_t* cells = &game.Cells[0][0];
  for (std::size_t k = firstChange(m); k < move.end; ++k) {
    const Change& ch = changes_[k];
    cells[ch.cell] = ch.before;
    if (changed) changed(ch.cell / GridSize, ch.cell % GridSize);
  }
  game.BlueLands = move.blue;
  game.RedLands = move.red;
  game.FreeLands = move.free;
  game.BlueToMove = move.blueToMove;
}

void MoveHistory::redoMove(TGameRecord& game, std::size_t m, const Changed& changed) {
  const Move& move = moves_[m];
  std::uint8_t* cells = &game.Cells[0][0];
  for (std::size_t k = firstChange(m); k < move.end; ++k) {
    const Change& ch = changes_[k];
    cells[ch.cell] = ch.after;
    --countOf(game, ch.before);
    ++countOf(game, ch.after);
    if (changed) changed(ch.cell / GridSize, ch.cell % GridSize);
  }
  game.BlueToMove = move.blueToMove ^ 1;
}

MoveHistory::Place MoveHistory::Undo(TGameRecord& game, const Changed& changed) {
  if (!CanUndo(game)) return {};
  Place first;
  while (done_ > 0) {
    const std::size_t m = --done_;
    undoMove(game, m, changed);
    first = {moves_[m].col, moves_[m].row};
    // With move 4 starting a step and move 5 joining it, done_ goes from 6 to 4 and the land of
    // move 4 is returned.
    if (moves_[m].startsStep) break;
  }
  return first;
}

MoveHistory::Place MoveHistory::Redo(TGameRecord& game, const Changed& changed) {
  if (!CanRedo(game)) return {};
  Place last;
  do {
    redoMove(game, done_, changed);
    last = {moves_[done_].col, moves_[done_].row};
    // Advanced before the loop condition, which looks at the next move and stops where another
    // step starts.
    ++done_;
  } while (done_ < moves_.size() && !moves_[done_].startsStep);
  return last;
}

MoveHistory::Place MoveHistory::LastLand() const {
  if (done_ == 0) return {};
  return {moves_[done_ - 1].col, moves_[done_ - 1].row};
}

std::size_t MoveHistory::Bytes() const {
  return changes_.capacity() * sizeof(Change) + moves_.capacity() * sizeof(Move) + sizeof *before_ + sizeof *this;
}
