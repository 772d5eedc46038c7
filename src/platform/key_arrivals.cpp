/*
 * Hands out waiting keys one at a time; a wait that finds the queue empty sets ready_, which lets
 * TakeIfReady give out a single later key.
 */
#include "platform/key_arrivals.h"

namespace vemo {

// The queue must not be empty; both callers check first.
std::optional<KeyEvent> KeyArrivals::TakeFront() {
  const KeyEvent key = waiting_.front();
  waiting_.pop_front();
  ready_ = false;
  return key;
}

std::optional<KeyEvent> KeyArrivals::TakeAtWait() {
  if (waiting_.empty()) {
    ready_ = true;
    return std::nullopt;
  }
  return TakeFront();
}

std::optional<KeyEvent> KeyArrivals::TakeIfReady() {
  if (!ready_ || waiting_.empty()) return std::nullopt;
  return TakeFront();
}

}  // namespace vemo
