/*
 * Splits numbered parts between the calling thread and one waiting thread by a shared atomic
 * counter. Run withdraws its offer or waits for the helper before returning, so serve never uses
 * the caller's function afterwards.
 */
#include "board/PaintHelper.h"

PaintHelper::PaintHelper() : thread_([this] { serve(); }) {}

PaintHelper::~PaintHelper() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PaintHelper::Run(int parts, const std::function<void(int)>& part) {
  {
    std::lock_guard lock(mutex_);
    part_ = &part;
    parts_ = parts;
    next_ = 0;
    posted_ = true;
  }
  wake_.notify_one();
  takeParts(parts, part);
  std::unique_lock lock(mutex_);
  posted_ = false;  // a helper not yet awake leaves this area alone
  done_.wait(lock, [this] { return !working_; });
  part_ = nullptr;
}

void PaintHelper::takeParts(int parts, const std::function<void(int)>& part) {
  for (int k = next_.fetch_add(1); k < parts; k = next_.fetch_add(1)) part(k);
}

void PaintHelper::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return quit_ || posted_; });
    if (quit_) return;
    posted_ = false;
    // Set under the same lock that clears posted_, so Run finds the offer either still open or
    // visibly taken up.
    working_ = true;
    const std::function<void(int)>* part = part_;
    const int parts = parts_;
    lock.unlock();
    takeParts(parts, *part);
    lock.lock();
    working_ = false;
    done_.notify_one();
  }
}
