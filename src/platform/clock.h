// The system date and time, and a monotonic millisecond count for pauses.
#pragma once

#include <cstdint>
#include <string>

namespace vemo {

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date as mm-dd-yyyy.
  virtual std::string DateText() = 0;
  // The local time as hh:mm:ss, hours 00 to 23.
  virtual std::string TimeText() = 0;
  // Milliseconds on a clock that never goes back.
  virtual std::int64_t NowMs() = 0;
};

// The real clock: local time from the system, CLOCK_MONOTONIC for NowMs.
class SystemClock final : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
  std::int64_t NowMs() override;
};

}  // namespace vemo
