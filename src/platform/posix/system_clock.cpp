/*
 * Formats local time as text and reads a monotonic millisecond count, which setting the wall clock
 * does not make jump.
 */
#include "platform/posix/system_clock.h"

#include <cstdio>
#include <ctime>

namespace vemo {
namespace {

std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

}  // namespace

std::string SystemClock::DateText() {
  const std::tm tm = LocalNow();
  char text[40];
  // tm counts months from 0 and years from 1900: tm_mon 2, tm_mday 7, tm_year 124 gives
  // "03-07-2024".
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
  return text;
}

std::string SystemClock::TimeText() {
  const std::tm tm = LocalNow();
  char text[40];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  return text;
}

std::int64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Widened before multiplying; the nanoseconds are cut, not rounded, so 5 s and 1999999 ns give
  // 5001.
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

std::int64_t SystemClock::NowMs() { return MonotonicMs(); }

}  // namespace vemo
