/*
 * Runs a statement and turns what it throws, or its throwing nothing, into a test result whose
 * message tells both what came and what was expected.
 */
#include "support/platform_error_expect.h"

#include "platform/core/errors.h"

namespace vemo {

testing::AssertionResult CheckPlatformError(const std::function<void()>& run, const char* statement,
                                            ExpectedNumber number, const ExpectedDetail& detail) {
  try {
    run();
  } catch (const PlatformError& e) {
    // Lasting and the detail are checked only when asked for: a bare number also accepts a lasting
    // error, and kAnyDetail leaves exact empty, which accepts any words.
    const bool same = e.number() == number.number && (!number.lasting || e.lasting()) &&
                      (!detail.exact || e.detail() == *detail.exact);
    if (same) return testing::AssertionSuccess();
    auto failure = testing::AssertionFailure();
    failure << statement << " threw error " << e.number() << (e.lasting() ? " (lasting)" : "")
            << " \"" << e.detail() << "\"; expected " << number.number
            << (number.lasting ? " (lasting)" : "");
    if (detail.exact) failure << " \"" << *detail.exact << "\"";
    failure << "\n";
    return failure;
  } catch (const std::exception& e) {
    return testing::AssertionFailure()
           << statement << " threw another exception: " << e.what() << "\n";
  }
  return testing::AssertionFailure()
         << statement << " threw nothing; expected error " << number.number << "\n";
}

}  // namespace vemo
