/*
 * Runs one search at a time on a worker thread, over a private copy of the game. Start launches
 * the worker, whose queued call brings finished to the window's thread to join it and report the
 * land. A joinable worker_ marks a search as under way, and found_ and failure_ are read only
 * after the join.
 */
#include "board/Hint.h"

#include <QtWidgets/QAbstractScrollArea>

#include <cstring>
#include <utility>

#include "platform/Guard.h"

namespace {

QWidget* pointerArea(QWidget* board) {
  if (auto* area = qobject_cast<QAbstractScrollArea*>(board)) return area->viewport();
  return board;
}

}  // namespace

HintSearch::HintSearch(QWidget* board, QObject* parent)
    : QObject(parent), board_(board), position_(std::make_unique<TGameRecord>()) {}

HintSearch::~HintSearch() {
  stop_ = true;
  if (worker_.joinable()) worker_.join();
}

void HintSearch::Start(std::function<void(const Land&)> found) {
  // Must come first: the old worker may still use position_ and found_, and assigning to a
  // joinable std::thread ends the program.
  End();
  std::memcpy(position_.get(), &GameRecord, sizeof GameRecord);
  report_ = std::move(found);
  stop_ = false;
  found_ = {};
  failure_ = nullptr;
  const unsigned serial = ++serial_;
  pointerArea(board_)->setCursor(Qt::BusyCursor);
  worker_ = std::thread([this, serial] {
    try {
      found_ = search_(*position_, Level::Strong, &stop_);
    } catch (...) {
      failure_ = std::current_exception();
    }
    QMetaObject::invokeMethod(this, [this, serial] { Guarded([&] { finished(serial); }); }, Qt::QueuedConnection);
  });
}

void HintSearch::End() {
  if (!worker_.joinable()) return;
  stop_ = true;
  worker_.join();
  ++serial_;  // its report, if already on its way, is dropped
  pointerArea(board_)->unsetCursor();
}

void HintSearch::finished(unsigned serial) {
  // Start makes the serial 1 and End makes it 2, so a queued report carrying 1 stops here.
  if (serial != serial_ || !worker_.joinable()) return;
  worker_.join();
  pointerArea(board_)->unsetCursor();
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  if (found_ == Land{} || !samePosition() || !report_) return;
  report_(found_);
}

bool HintSearch::samePosition() const {
  const TGameRecord& now = GameRecord;
  const TGameRecord& then = *position_;
  if (now.BlueToMove != then.BlueToMove || now.ColCount != then.ColCount || now.RowCount != then.RowCount) return false;
  // Columns are contiguous, so 10 columns compare 12 runs of GridSize bytes, border columns
  // included.
  return std::memcmp(now.Cells, then.Cells, std::size_t(now.ColCount + 2) * GridSize) == 0;
}
