// The keyboard queue: keystrokes that no trap intercepted, in arrival order.
// Both operations first pump pending terminal input.
#pragma once

#include <deque>
#include <functional>
#include <optional>

#include "platform/keys/key_event.h"

namespace vemo {

class Keyboard {
 public:
  void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }

  // Takes one waiting keystroke, or nothing when none is waiting.
  std::optional<KeyEvent> ReadKey();
  // Whether a keystroke is waiting, without taking it.
  bool KeyWaiting();
  // Whether this keystroke is among the waiting ones, without taking any.
  bool Holds(const KeyEvent& keystroke);

  void Enqueue(const KeyEvent& keystroke) { queue_.push_back(keystroke); }
  bool empty() const { return queue_.empty(); }

 private:
  void Pump() {
    if (pump_) pump_();
  }
  std::deque<KeyEvent> queue_;
  std::function<void()> pump_;
};

}  // namespace vemo
