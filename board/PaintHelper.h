#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// The board grid's one helper thread: it copies parts of a large area while the
// thread that paints copies the others, each taking the next part not yet taken, so
// that a helper that the system starts late costs nothing. Started at the first
// such area, it then waits for the next one; it never draws with a painter nor asks
// for a picture.
class PaintHelper {
 public:
  PaintHelper();
  ~PaintHelper();
  // Runs `part` for every part 0..parts-1, here and on the helper at the same time,
  // and returns when every part is done and the helper is no longer at work.
  void Run(int parts, const std::function<void(int)>& part);

 private:
  // Runs the parts not yet taken, one after another, until none is left.
  void takeParts(int parts, const std::function<void(int)>& part);
  void serve();
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  const std::function<void(int)>* part_ = nullptr;
  int parts_ = 0;
  std::atomic<int> next_{0};
  bool posted_ = false, working_ = false, quit_ = false;
  std::thread thread_;
};
