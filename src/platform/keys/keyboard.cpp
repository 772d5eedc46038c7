#include "platform/keys/keyboard.h"

namespace vemo {

std::string Keyboard::ReadKey() {
  Pump();
  if (queue_.empty()) return {};
  std::string key = std::move(queue_.front());
  queue_.pop_front();
  return key;
}

bool Keyboard::KeyWaiting() {
  Pump();
  return !queue_.empty();
}

}  // namespace vemo
