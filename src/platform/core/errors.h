// Everything the program throws on purpose, each a std::exception:
//
//   PlatformError  a numbered platform failure: the number and its words.
//                  The numbers are the ones the error recovery dispatches on
//                  (53 file not found above all).
//   FatalError     the program must end with a PlatformError's report.
//   StopRequested  a stop signal arrived at a service point.
#pragma once

#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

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

// The program must end with this error's report (error_recovery.h).
struct FatalError : std::exception {
  explicit FatalError(PlatformError failure, bool in_save = false)
      : error(std::move(failure)), during_save(in_save) {}
  const char* what() const noexcept override { return error.what(); }

  PlatformError error;
  // The failing statement was writing the data file, so the entries cannot
  // be saved before the program ends.
  bool during_save = false;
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

}  // namespace vemo
