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

}  // namespace vemo
