// A clock that only the test moves, for the headless platform.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/clock.h"

namespace vemo {

class TestClock final : public Clock {
 public:
  // The date is always 12-23-2026; the time of day is 09:00:00 at
  // NowMs() == 0 and runs on with it. NowMs() starts at start_ms.
  explicit TestClock(std::int64_t start_ms = 0) : now_ms_(start_ms) {}
  std::string DateText() override { return kDate; }
  std::string TimeText() override;
  std::int64_t NowMs() override { return now_ms_; }

  void Advance(std::int64_t ms) { now_ms_ += ms; }
  void SetNow(std::int64_t ms) { now_ms_ = ms; }

 private:
  std::int64_t now_ms_;
  static constexpr const char* kDate = "12-23-2026";
  // The time of day at NowMs() == 0, in seconds after midnight.
  static constexpr int kTimeOfDayS = 9 * 3600;
};

}  // namespace vemo
