// EXPECT_PLATFORM_ERROR(statement, number, detail): the statement throws a
// PlatformError with this number and this detail. The number may be
// Lasting(n) to ask also that running the statement again cannot cure it;
// the detail is the exact words, or kAnyDetail. More words can follow:
//
//   EXPECT_PLATFORM_ERROR(files.ReplaceFile(path, bytes), kDiskFull, kAnyDetail) << call;
//
// CheckPlatformError is the same check for code that is not a test body
// (a child run as another user returns its failure as words).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace vemo {

// An error number, and whether the error must be lasting.
struct ExpectedNumber {
  ExpectedNumber(int n) : number(n) {}  // NOLINT: a bare number reads best at the call
  int number;
  bool lasting = false;
};
inline ExpectedNumber Lasting(int number) {
  ExpectedNumber expected(number);
  expected.lasting = true;
  return expected;
}

struct AnyDetail {};
inline constexpr AnyDetail kAnyDetail{};

// The exact detail, or none asked for.
struct ExpectedDetail {
  ExpectedDetail(AnyDetail) {}                                    // NOLINT
  ExpectedDetail(std::string words) : exact(std::move(words)) {}  // NOLINT
  ExpectedDetail(const char* words) : exact(words) {}             // NOLINT
  std::optional<std::string> exact;
};

testing::AssertionResult CheckPlatformError(const std::function<void()>& run, const char* statement,
                                            ExpectedNumber number, const ExpectedDetail& detail);

}  // namespace vemo

// The switch and the empty if make the macro one statement that a trailing
// << can add words to, as the EXPECT_ macros are.
#define EXPECT_PLATFORM_ERROR(statement, number, detail)                                \
  switch (0)                                                                            \
  case 0:                                                                               \
  default:                                                                              \
    if (const ::testing::AssertionResult vemo_platform_error_result =                   \
            ::vemo::CheckPlatformError([&] { statement; }, #statement, number, detail)) \
      ;                                                                                 \
    else                                                                                \
      ADD_FAILURE() << vemo_platform_error_result.message()
