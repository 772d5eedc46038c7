// The one error recovery that every platform failure reaches.
//
// Statements that can fail (opening, reading and writing the data file,
// sending a printer line) run in one of these modes:
//
//   UntilDone  a failure runs the statement again from its start, serving
//              the key traps between attempts, until it goes through.
//              Error 53 is not retried: it goes up to the start-up loop,
//              which creates the missing file and starts over. Once that
//              recovery has begun it is spent, and any later error ends the
//              program. An error that trying again cannot cure (a directory
//              where the data file should be) ends the program too, rather
//              than repeating it for ever.
//   UntilDoneOrGivenUp
//              the same, but the user may stop waiting: after each failed
//              attempt and its pause, a test of the caller's (for a print:
//              Escape is waiting) ends the retries. Only for statements
//              whose end loses nothing, like a line sent to the printer.
//   Once       one try; a failure, running out of memory included, comes
//              back as the error, for the caller to tell the user.
#pragma once

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "platform/core/errors.h"

namespace vemo {

class ErrorRecovery {
 public:
  static constexpr std::int64_t kRetryPauseMs = 200;

  // Waits the given milliseconds while serving the key traps
  // (Platform::Pause), so commands can still start between attempts.
  using PauseStep = std::function<void(std::int64_t)>;
  explicit ErrorRecovery(PauseStep pause) : pause_(std::move(pause)) {}

  // `during` tells the error that ends the program whether the statement
  // was saving the entries.
  template <class Statement>
  void UntilDone(Statement&& statement, During during = During::kOther) {
    for (;;) {
      try {
        std::forward<Statement>(statement)();
        return;
      } catch (const PlatformError& error) {
        BeforeRetry(error, during);
      }
    }
  }

  // True when the statement went through; false when `given_up` said so
  // after a failed attempt and the wait that follows it.
  template <class Statement, class GivenUp>
  bool UntilDoneOrGivenUp(Statement&& statement, GivenUp&& given_up,
                          During during = During::kOther) {
    for (;;) {
      try {
        statement();
        return true;
      } catch (const PlatformError& error) {
        BeforeRetry(error, during);
        if (given_up()) return false;
      }
    }
  }

  // Nothing when the statement went through, else why it failed; `subject`
  // (a file name) is what an out-of-memory failure names. A missing file
  // that an UntilDone inside the statement sends up to the start-up loop
  // keeps going up: it is not this statement's failure to report.
  template <class Statement>
  std::optional<PlatformError> Once(Statement&& statement, const std::string& subject) {
    try {
      std::forward<Statement>(statement)();
    } catch (const MissingFileSentUp&) {
      throw;
    } catch (const PlatformError& error) {
      return error;
    } catch (const std::bad_alloc&) {
      return OutOfMemory(subject);
    }
    return std::nullopt;
  }

  void Spend() { spent_ = true; }
  bool spent() const { return spent_; }

 private:
  // What UntilDone lets go up when the file is missing: the PlatformError
  // itself, told apart only so that Once lets it through.
  class MissingFileSentUp : public PlatformError {
   public:
    explicit MissingFileSentUp(const PlatformError& error) : PlatformError(error) {}
  };

  // Throws FatalError once spent or for a lasting error, lets 53 go up,
  // else waits a moment.
  void BeforeRetry(const PlatformError& error, During during);
  static PlatformError OutOfMemory(const std::string& subject);

  PauseStep pause_;
  bool spent_ = false;
};

}  // namespace vemo
