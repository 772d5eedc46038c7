// What the last look at the terminal's input found, and when: ready to
// read, or empty. One key passes many points that pump input; a look that
// found nothing less than a millisecond ago stands for all of them, and a
// wait that saw input ready makes the read need no look of its own. A key
// that arrives meanwhile is seen by the next look or by the next wait,
// whose poll returns at once: nothing is slept through.
#pragma once

#include <chrono>

namespace vemo {

class InputLook {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::microseconds kFresh{1000};

  void SawReady() { state_ = State::kReady; }
  void SawEmpty(Clock::time_point at = Clock::now()) {
    state_ = State::kEmpty;
    empty_at_ = at;
  }
  // Nothing is known: the next read looks first.
  void Forget() { state_ = State::kUnknown; }

  bool Ready() const { return state_ == State::kReady; }
  bool FreshlyEmpty(Clock::time_point now = Clock::now()) const {
    return state_ == State::kEmpty && now - empty_at_ < kFresh;
  }

 private:
  enum class State { kUnknown, kReady, kEmpty };
  State state_ = State::kUnknown;
  Clock::time_point empty_at_{};
};

}  // namespace vemo
