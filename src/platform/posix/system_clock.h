// The real clock: local time from the system, CLOCK_MONOTONIC for NowMs.
#pragma once

#include <cstdint>

#include "platform/core/clock.h"

namespace vemo {

// Milliseconds on CLOCK_MONOTONIC, for the waits the backends time
// themselves.
std::int64_t MonotonicMs();

class SystemClock final : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
  std::int64_t NowMs() override;
};

}  // namespace vemo
