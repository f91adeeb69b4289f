#pragma once

// The hint: the land that "Strong" would play for the side to move, thought out on
// a worker thread as the computer's answers are, and marked on the board, not
// played. The busy pointer shows over the board while it thinks; the board keeps
// taking presses and keys, and a move, Undo, Redo, a new game, a load or the close
// end the hint first: the worker is stopped and waited for, and nothing of it is
// told. So no other search runs while a hint thinks (the searches share their work
// space).

#include <QtCore/QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "board/ComputerAnswer.h"
#include "game/GameRecord.h"
#include "game/Levels.h"

class QWidget;

class HintSearch : public QObject {
  Q_OBJECT
 public:
  // `board` is the widget over which the busy pointer shows.
  explicit HintSearch(QWidget* board, QObject* parent = nullptr);
  ~HintSearch() override;

  // Starts thinking for the side to move of the game in progress. `found` is called
  // on the window's thread with the land, once found, unless the hint was ended
  // first or the game is no longer the position it thought about.
  void Start(std::function<void(const Land&)> found);
  // Ends the hint under way, if any: stops the worker and waits for it.
  void End();
  bool Running() const { return worker_.joinable(); }

  // The search the worker runs: chooseLand at "Strong", unless a test puts another in
  // its place.
  void SetSearch(ComputerAnswer::Search search) { search_ = search ? std::move(search) : ComputerAnswer::Search(chooseLand); }

 private:
  void finished(unsigned serial);
  bool samePosition() const;

  QWidget* board_;
  ComputerAnswer::Search search_ = chooseLand;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  unsigned serial_ = 0;  // of the hint under way: a late report of an ended one is dropped
  std::unique_ptr<TGameRecord> position_;
  Land found_;
  std::exception_ptr failure_;
  std::function<void(const Land&)> report_;
};
