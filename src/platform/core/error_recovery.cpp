/*
 * Decides for the header's retry loops whether a failed statement runs again: returning means yes,
 * throwing leaves the loop.
 */
#include "platform/core/error_recovery.h"

#include <cerrno>
#include <cstring>

namespace vemo {

void ErrorRecovery::BeforeRetry(const PlatformError& error, During during) {
  // Tested first, so that error 53 after Spend() is fatal too.
  if (spent_ || error.lasting()) throw FatalError{error, during};
  if (error.number() == kFileNotFound) throw MissingFileSentUp{error};
  // A short sleep, not a spin.
  pause_(kRetryPauseMs);
}

PlatformError ErrorRecovery::OutOfMemory(const std::string& subject) {
  return PlatformError(kOutOfMemory, subject + ": " + std::strerror(ENOMEM));
}

}  // namespace vemo
