#include "platform/keys/keyboard.h"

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

}  // namespace vemo
