#pragma once

// The computer's answer at the stronger levels, thought out on a worker thread.
// The turn flow waits for it in a local loop: the windows keep painting and
// answering the window manager, the menus and the close box work, and the board
// takes no presses or keys until the answer has been played. The busy pointer shows
// over the board only. A new game or a load during the search cancel it, and
// nothing of it is played; a command that must see the answer played first (a save,
// the close) finishes it (Finish) and plays it itself.

#include <QtCore/QObject>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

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
  // Waits, with the busy pointer over the board, until the search under way has
  // found its answer, and hands it over to be played by the caller instead of the
  // turn flow (whose Think then returns false). False when no search is under way,
  // or it was cancelled, or its answer no longer fits the game in progress.
  bool Finish(Land& answer);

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
  // Runs a local loop until the worker has finished (or the program quits).
  void waitForWorker();

  QWidget* board_;
  Search search_ = chooseLand;
  std::thread worker_;
  std::atomic<bool> stop_{false};
  bool running_ = false;
  bool cancelled_ = false;
  bool done_ = false;   // the worker has finished
  bool taken_ = false;  // Finish took the answer
  std::vector<QEventLoop*> loops_;  // the local loops waiting for the worker
  std::unique_ptr<TGameRecord> position_;
  Land found_;
  std::exception_ptr failure_;
};
