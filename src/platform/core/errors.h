// Everything the program throws on purpose, each a std::exception:
//
//   PlatformError  a numbered platform failure: the number and its words.
//                  The numbers are the ones the error recovery dispatches on
//                  (53 file not found above all).
//   FatalError     the program must end with a PlatformError's report.
//   StopRequested  a stop signal arrived at a service point.
//
// CurrentEnding() maps whichever of them reaches the top to how the program
// ends, so the shell handles them in one place.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>

namespace vemo {

enum ErrorNumber : int {
  kOutOfMemory = 7,
  kDeviceTimeout = 24,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kPermissionDenied = 70,
  kPathAccessError = 75,
  kPathNotFound = 76,
};

// The words for an error number, as the error report shows them.
std::string ErrorText(int number);

// The error number for a failed file operation's errno.
int FileErrorNumber(int err);

class PlatformError : public std::runtime_error {
 public:
  PlatformError(int number, std::string detail = {}, bool lasting = false);

  int number() const { return number_; }
  // Running the failed statement again cannot cure this (the name is a
  // directory, the file may not be read): the program ends instead of
  // trying for ever.
  bool lasting() const { return lasting_; }
  // Plain words about what failed (a file name and the system's reason), or
  // empty; the error report adds it after the number's words.
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
  bool lasting_;
};

// Whether a file operation that failed with this errno would fail the same
// way however often it were tried.
bool IsLastingFileError(int err);

// Thrown from a file operation with the errno that made it fail; detail
// says what failed, the system's reason is added to it.
[[noreturn]] void ThrowFileError(int err, const std::string& detail);

// What the failing statement was doing, as far as ending the program cares.
enum class During { kOther, kSave };

// The program must end with this error's report (error_recovery.h).
struct FatalError : std::exception {
  explicit FatalError(PlatformError failure, During in = During::kOther)
      // NOLINTNEXTLINE(bugprone-throw-keyword-missing): a member, thrown with its holder
      : error(std::move(failure)), during(in) {}
  const char* what() const noexcept override { return error.what(); }
  // The failing statement was writing the data file, so the entries cannot
  // be saved before the program ends.
  bool during_save() const { return during == During::kSave; }

  PlatformError error;
  During during;
  // Why the save made on the way out failed, when it did.
  std::optional<PlatformError> unsaved{};
};

// Thrown from a service point when a stop signal has arrived; the shell
// saves the entries and ends with 128 + signal.
struct StopRequested : std::exception {
  explicit StopRequested(int signal) : signal_number(signal) {}
  const char* what() const noexcept override { return "stopped by a signal"; }

  int signal_number;
};

// How a run that did not end by its own way out ends: at a stop signal, or
// on an error with its report.
using Ending = std::variant<StopRequested, FatalError>;

// Only inside a catch block: the exception being handled as an Ending. A
// PlatformError that has come this far has nothing left to recover it and
// ends the program. Anything else (running out of memory) is thrown on.
Ending CurrentEnding();

}  // namespace vemo
