#pragma once

// The computer's answer at the stronger levels, thought out on a worker thread.
// The turn flow waits for it in a local loop: the windows keep painting and
// answering the window manager, the menus and the close box work, and the board
// takes no presses or keys until the answer has been played. A new game, a load or
// the close during the search cancel it, and nothing of it is played.

#include <QtCore/QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

#include "game/GameRecord.h"
#include "game/Levels.h"

class QEventLoop;
class QWidget;

class ComputerAnswer : public QObject {
  Q_OBJECT
 public:
  // `board` is the widget whose presses and keys wait for the answer.
  explicit ComputerAnswer(QWidget* board, QObject* parent = nullptr);
  ~ComputerAnswer() override;

  // Thinks of the answer at `level` for the side to move of the game in progress,
  // with the busy cursor, and returns it once found. Returns false when the search
  // was cancelled or the game is no longer the one it thought about (a new game, a
  // load, a game taken over from the network came in meanwhile).
  bool Think(Level level, Land& answer);
  // Stops the search under way, if any; its answer is not played.
  void Cancel();
  bool Running() const { return running_; }

  // The search that the worker runs: chooseLand, unless a test puts another in its
  // place. It is given the copy of the position and the flag that stops it.
  using Search = std::function<Land(const TGameRecord&, Level, const std::atomic<bool>*)>;
  void SetSearch(Search search) { search_ = search ? std::move(search) : Search(chooseLand); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Whether the game in progress is still the position the search started from.
  bool samePosition() const;
  void finished();

  QWidget* board_;
  Search search_ = chooseLand;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  bool cancelled_ = false;
  QEventLoop* loop_ = nullptr;
  std::unique_ptr<TGameRecord> position_;
  Land found_;
  std::exception_ptr failure_;
};
