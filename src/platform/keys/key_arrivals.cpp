#include "platform/keys/key_arrivals.h"

namespace vemo {

std::optional<KeyEvent> KeyArrivals::TakeFront(std::int64_t now_ms) {
  const KeyEvent key = waiting_[next_++];
  if (empty()) {
    waiting_.clear();
    next_ = 0;
  } else if (next_ >= kTakenKept && 2 * next_ >= waiting_.size()) {
    // Keys that keep coming (a long paste) may never let it run empty:
    // the taken ones go once they are half of it, so it holds no more than
    // twice what waits.
    waiting_.erase(waiting_.begin(), waiting_.begin() + static_cast<std::ptrdiff_t>(next_));
    next_ = 0;
  }
  ready_ = false;
  last_taken_ms_ = now_ms;
  return key;
}

std::optional<KeyEvent> KeyArrivals::TakeAtWait(std::int64_t now_ms) {
  if (empty()) {
    ready_ = true;
    return std::nullopt;
  }
  return TakeFront(now_ms);
}

std::optional<KeyEvent> KeyArrivals::TakeIfReady(std::int64_t now_ms) {
  if (!ready_ || empty()) return std::nullopt;
  return TakeFront(now_ms);
}

}  // namespace vemo
