#pragma once

// The moves behind Undo and Redo: for every move played since the game was started,
// loaded or received in this run, the lands it changed with their codes before and
// after, the three counts and the side to move before it. Kept in memory only, never
// in a file. Taking a move back gives the record back byte for byte as it was before
// the move; replaying it puts the recorded new codes back, as the rules left them.
//
// Moves are grouped in steps: against the computer the person's move and the
// computer's answer are one step, which Undo and Redo take back and replay whole.
//
// Plain data over the game record: no window, no rules.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "game/GameRecord.h"

class MoveHistory {
 public:
  MoveHistory();
  ~MoveHistory();

  // Forgets every move: a new game, a load or a received game starts afresh.
  void Clear();

  // Before a move is played on `game`: notes its field, counts and side to move.
  void BeginMove(const TGameRecord& game);
  // After the move at (c, r) has been played: keeps what it changed, as the first
  // move of a step or as part of the step before. Drops what Redo could replay.
  void EndMove(const TGameRecord& game, int c, int r, bool startsStep);

  // Whether there is a step to take back or to replay on `game`. A game changed
  // otherwise than by the moves kept here (a position installed behind the history's
  // back) has nothing to take back or replay.
  bool CanUndo(const TGameRecord& game) const;
  bool CanRedo(const TGameRecord& game) const;

  // A land of the field (column, row); (0, 0) is none.
  struct Place {
    int col = 0, row = 0;
    bool operator==(const Place&) const = default;
  };
  // A land a step changed, for the screen.
  using Changed = std::function<void(int c, int r)>;
  // Takes the last step back on `game`; every land it changes is told to `changed`.
  // Returns the land of the step's first move (none when there was no step).
  Place Undo(TGameRecord& game, const Changed& changed = {});
  // Replays the step taken back last; returns the land of its last move.
  Place Redo(TGameRecord& game, const Changed& changed = {});
  // Forgets the steps taken back: nothing waits for Redo.
  void DropUndone();

  // The land of the last move kept and not taken back; none when there is none.
  Place LastLand() const;

  // How many moves are kept and not taken back, and how many wait for Redo.
  std::size_t Done() const { return done_; }
  std::size_t Undone() const { return moves_.size() - done_; }
  // The memory the history holds, in bytes.
  std::size_t Bytes() const;

 private:
  // One land a move changed: its place (column * 256 + row), its code before and after.
  struct Change {
    std::uint16_t cell;
    std::uint8_t before, after;
  };
  // One move: where its changes end, the counts and side to move before it, its land.
  struct Move {
    std::uint32_t end;
    std::uint16_t blue, red, free;
    std::uint8_t blueToMove;
    bool startsStep;
    std::uint8_t col, row;
  };
  std::size_t firstChange(std::size_t move) const { return move == 0 ? 0 : moves_[move - 1].end; }
  // Whether move `m`, done last, matches `game` as it stands.
  bool matchesAfter(const TGameRecord& game, std::size_t m) const;
  bool matchesBefore(const TGameRecord& game, std::size_t m) const;
  void undoMove(TGameRecord& game, std::size_t m, const Changed& changed);
  void redoMove(TGameRecord& game, std::size_t m, const Changed& changed);

  std::vector<Change> changes_;
  std::vector<Move> moves_;
  std::size_t done_ = 0;  // moves_[0..done_) are played, the rest wait for Redo
  // The field, counts and side to move before the move under way.
  std::unique_ptr<TGameRecord> before_;
};
