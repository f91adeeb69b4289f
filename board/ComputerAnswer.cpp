#include "board/ComputerAnswer.h"

#include <QtCore/QEvent>
#include <QtCore/QEventLoop>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>

#include <algorithm>
#include <cstring>

ComputerAnswer::ComputerAnswer(QWidget* board, QObject* parent)
    : QObject(parent), board_(board), position_(std::make_unique<TGameRecord>()) {}

ComputerAnswer::~ComputerAnswer() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

bool ComputerAnswer::Think(Level level, Land& answer) {
  if (running_) return false;
  // The search thinks on a copy: the game in progress stays the window's alone.
  std::memcpy(position_.get(), &GameRecord, sizeof GameRecord);
  stop_ = false;
  cancelled_ = false;
  done_ = false;
  taken_ = false;
  failure_ = nullptr;
  found_ = {};
  running_ = true;

  QWidget* viewport = board_;
  if (auto* area = qobject_cast<QAbstractScrollArea*>(board_)) viewport = area->viewport();
  board_->installEventFilter(this);
  if (viewport != board_) viewport->installEventFilter(this);
  // Over the board only: a box or a dialog shown meanwhile keeps its own pointer.
  viewport->setCursor(Qt::BusyCursor);

  worker_ = std::thread([this, level] {
    try {
      found_ = search_(*position_, level, &stop_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    QMetaObject::invokeMethod(this, &ComputerAnswer::finished, Qt::QueuedConnection);
  });
  // Until the answer is found, or the program quits meanwhile.
  waitForWorker();
  stop_ = true;
  if (worker_.joinable()) worker_.join();

  viewport->unsetCursor();
  board_->removeEventFilter(this);
  if (viewport != board_) viewport->removeEventFilter(this);
  running_ = false;

  if (taken_) return false;  // played by whoever finished it
  if (failure_) std::rethrow_exception(failure_);
  if (cancelled_ || found_ == Land{} || !samePosition()) return false;
  answer = found_;
  return true;
}

bool ComputerAnswer::Finish(Land& answer) {
  if (!running_ || taken_ || cancelled_) return false;
  waitForWorker();
  if (taken_ || cancelled_) return false;  // another command finished it meanwhile
  taken_ = true;
  stop_ = true;  // when the program quits meanwhile, the search gives up
  if (worker_.joinable()) worker_.join();
  if (failure_) {
    const std::exception_ptr failure = failure_;
    failure_ = nullptr;
    std::rethrow_exception(failure);
  }
  if (found_ == Land{} || !samePosition()) return false;
  answer = found_;
  return true;
}

void ComputerAnswer::waitForWorker() {
  if (done_) return;
  QEventLoop loop;
  loops_.push_back(&loop);
  loop.exec();
  loops_.erase(std::find(loops_.begin(), loops_.end(), &loop));
}

void ComputerAnswer::Cancel() {
  if (!running_) return;
  cancelled_ = true;
  stop_ = true;
}

void ComputerAnswer::finished() {
  // A worker that ended after its wait was given up (the program quitting) finds no loop.
  done_ = true;
  for (QEventLoop* loop : loops_) loop->quit();
}

bool ComputerAnswer::samePosition() const {
  const TGameRecord& now = GameRecord;
  const TGameRecord& then = *position_;
  if (NetActive != 0 || now.GameType != then.GameType || now.BlueToMove != then.BlueToMove ||
      now.ColCount != then.ColCount || now.RowCount != then.RowCount)
    return false;
  return std::memcmp(now.Cells, then.Cells, std::size_t(now.ColCount + 2) * GridSize) == 0;
}

bool ComputerAnswer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      return true;  // the board waits for the computer's answer
    default:
      return QObject::eventFilter(watched, event);
  }
}
