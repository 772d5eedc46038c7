#include "platform/core/error_recovery.h"

#include "platform/core/platform.h"

namespace vemo {

void ErrorRecovery::BeforeRetry(const PlatformError& error) {
  if (spent_ || error.lasting()) throw FatalError{error};
  if (error.number() == kFileNotFound) throw error;
  // A short sleep, not a spin; traps are served meanwhile so commands can
  // still start.
  platform_.Pause(kRetryPauseMs);
}

}  // namespace vemo
