// Platform failures are numbered errors, thrown as one exception type that
// carries the number and its words. The numbers are the ones the program's
// error recovery dispatches on (53 file not found above all).
#pragma once

#include <stdexcept>
#include <string>

namespace vemo {

enum ErrorNumber : int {
  kDeviceTimeout = 24,
  kOutOfPaper = 27,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kPermissionDenied = 70,
  kPathAccessError = 75,
};

// The words for an error number, as the error report shows them.
std::string ErrorText(int number);

// The error number for a failed file operation's errno.
int FileErrorNumber(int err);

class PlatformError : public std::runtime_error {
 public:
  PlatformError(int number, std::string detail = {});

  int number() const { return number_; }
  // Plain words about what failed (a file name and the system's reason), or
  // empty; the error report adds it after the number's words.
  const std::string& detail() const { return detail_; }

 private:
  int number_;
  std::string detail_;
};

// Thrown from a file operation with the errno that made it fail.
[[noreturn]] void ThrowFileError(int err, const std::string& path);

}  // namespace vemo
