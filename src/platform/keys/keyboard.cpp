/*
 * Each operation pumps pending terminal input before looking at the queue, so keys that have just
 * arrived count; only ReadKey removes one, the oldest.
 */
#include "platform/keys/keyboard.h"

#include <algorithm>

namespace vemo {

std::optional<KeyEvent> Keyboard::ReadKey() {
  Pump();
  if (queue_.empty()) return std::nullopt;
  const KeyEvent key = queue_.front();
  queue_.pop_front();
  return key;
}

bool Keyboard::KeyWaiting() {
  Pump();
  return !queue_.empty();
}

bool Keyboard::Holds(const KeyEvent& keystroke) {
  Pump();
  return std::find(queue_.begin(), queue_.end(), keystroke) != queue_.end();
}

}  // namespace vemo
