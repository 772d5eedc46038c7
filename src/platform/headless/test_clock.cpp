/*
 * Turns the test's millisecond count into a time of day.
 */
#include "platform/headless/test_clock.h"

#include <cstdio>

namespace vemo {

std::string TestClock::TimeText() {
  const std::int64_t seconds = kTimeOfDayS + now_ms_ / 1000;
  // A negative total wraps into the day before: -1 becomes 86399, shown as 23:59:59.
  const int day_seconds = static_cast<int>(((seconds % 86400) + 86400) % 86400);
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", day_seconds / 3600, day_seconds / 60 % 60,
                day_seconds % 60);
  return text;
}

}  // namespace vemo
