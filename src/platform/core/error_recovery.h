// The one error recovery that every platform failure reaches.
//
// Statements that can fail (opening, reading and writing the data file,
// sending a printer line) run under Run(): a failure runs the statement again
// from its start, serving the key traps between attempts, until it goes
// through. Error 53 is not retried: it goes up to the start-up loop, which
// creates the missing file and starts over. Once that recovery has begun it
// is spent, and any later error ends the program. An error that trying
// again cannot cure (a directory where the data file should be) ends the
// program too, rather than repeating it for ever.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/errors.h"

namespace vemo {

class Platform;

class ErrorRecovery {
 public:
  static constexpr std::int64_t kRetryPauseMs = 200;

  explicit ErrorRecovery(Platform& platform) : platform_(platform) {}

  template <class Statement>
  void Run(Statement&& statement) {
    for (;;) {
      try {
        std::forward<Statement>(statement)();
        return;
      } catch (const PlatformError& error) {
        BeforeRetry(error);
      }
    }
  }

  void Spend() { spent_ = true; }
  bool spent() const { return spent_; }

 private:
  // Throws FatalError once spent or for a lasting error, lets 53 go up,
  // else waits a moment.
  void BeforeRetry(const PlatformError& error);

  Platform& platform_;
  bool spent_ = false;
};

}  // namespace vemo
