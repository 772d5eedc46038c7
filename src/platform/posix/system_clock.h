// The real clock: local time from the system, CLOCK_MONOTONIC for NowMs.
#pragma once

#include "platform/core/clock.h"

namespace vemo {

class SystemClock final : public Clock {
 public:
  std::string DateText() override;
  std::string TimeText() override;
  std::int64_t NowMs() override;
};

}  // namespace vemo
