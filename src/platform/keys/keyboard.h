// The keyboard queue: keystrokes that no trap intercepted, in arrival order.
// Both operations first pump pending terminal input.
#pragma once

#include <deque>
#include <functional>
#include <string>

namespace vemo {

class Keyboard {
 public:
  void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }

  // Takes one waiting keystroke: the empty text when none is waiting, one
  // character for an ordinary key, code 0 and the scan code for an extended
  // key.
  std::string ReadKey();
  // Whether a keystroke is waiting, without taking it.
  bool KeyWaiting();

  void Enqueue(std::string keystroke) { queue_.push_back(std::move(keystroke)); }
  bool empty() const { return queue_.empty(); }

 private:
  void Pump() {
    if (pump_) pump_();
  }
  std::deque<std::string> queue_;
  std::function<void()> pump_;
};

}  // namespace vemo
