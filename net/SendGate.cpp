#include "net/SendGate.h"

#include <utility>
#include <vector>

namespace transport {
namespace {
thread_local int sendsUnderWay = 0;
thread_local std::vector<std::pair<const void*, std::function<void()>>> listeners;
}  // namespace

bool SendUnderWay() { return sendsUnderWay > 0; }

void BeginSend() { ++sendsUnderWay; }

void EndSend() {
  if (--sendsUnderWay > 0) return;
  // A copy: a listener may come or go while the others are told.
  const auto waiting = listeners;
  for (const auto& [key, resume] : waiting) resume();
}

void AddListener(const void* key, std::function<void()> resume) { listeners.emplace_back(key, std::move(resume)); }

void RemoveListener(const void* key) {
  std::erase_if(listeners, [key](const auto& l) { return l.first == key; });
}

}  // namespace transport
