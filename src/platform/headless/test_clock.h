// A clock that only the test moves, for the headless platform.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/clock.h"

namespace vemo {

class TestClock final : public Clock {
 public:
  // Wall-clock time as seconds since the local epoch of the test: the date
  // and time texts are derived from it.
  explicit TestClock(std::int64_t start_ms = 0) : now_ms_(start_ms) {}
  std::string DateText() override { return date_; }
  std::string TimeText() override;
  std::int64_t NowMs() override { return now_ms_; }

  void Advance(std::int64_t ms) { now_ms_ += ms; }
  void SetNow(std::int64_t ms) { now_ms_ = ms; }
  void SetDate(std::string date) { date_ = std::move(date); }
  // The time of day at NowMs() == 0, in seconds after midnight.
  void SetTimeOfDay(int seconds) { time_of_day_s_ = seconds; }

 private:
  std::int64_t now_ms_;
  std::string date_ = "12-23-2026";
  int time_of_day_s_ = 9 * 3600;
};

}  // namespace vemo
