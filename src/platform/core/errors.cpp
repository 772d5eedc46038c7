/*
 * Turns an errno into a numbered PlatformError and, at the top of the program, an exception into
 * an Ending. ThrowFileError takes two separate readings of the errno: its number for the report,
 * and whether it is lasting, which decides if the error recovery tries again.
 */
#include "platform/core/errors.h"

#include <cerrno>
#include <cstring>

namespace vemo {

std::string ErrorText(int number) {
  switch (number) {
    case kOutOfMemory: return "Out of memory";
    case kDeviceTimeout: return "Device timeout";
    case kOutOfPaper: return "Out of paper";
    case kFileNotFound: return "File not found";
    case kDeviceIoError: return "Device I/O error";
    case kDiskFull: return "Disk full";
    case kInputPastEnd: return "Input past end of file";
    case kPermissionDenied: return "Permission denied";
    case kPathAccessError: return "Path/File access error";
    case kPathNotFound: return "Path not found";
    default: return "Unprintable error";
  }
}

int FileErrorNumber(int err) {
  switch (err) {
    case ENOENT: return kFileNotFound;
    case ENOMEM: return kOutOfMemory;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS: return kPermissionDenied;
    // EISDIR ends up here: it is reported as 75 and is also lasting, so it is not retried.
    default: return kPathAccessError;
  }
}

namespace {
std::string WhatOf(int number, const std::string& detail) {
  // Number 61 with detail "a.txt: full" gives "error 61: Disk full (a.txt: full)".
  std::string what = "error " + std::to_string(number) + ": " + ErrorText(number);
  if (!detail.empty()) what += " (" + detail + ")";
  return what;
}
}  // namespace

// The base class is initialised first, so WhatOf reads detail before it is moved into the member.
PlatformError::PlatformError(int number, std::string detail, bool lasting)
    : std::runtime_error(WhatOf(number, detail)),
      number_(number),
      detail_(std::move(detail)),
      lasting_(lasting) {}

bool IsLastingFileError(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
    case ENXIO:
    case ENODEV:
    case EINVAL:
    // This program's own descriptors are all in use: none is let go while
    // a statement is tried again.
    case EMFILE: return true;
    // Conditions that can pass, such as a full disk (ENOSPC), stay open to another try.
    default: return false;
  }
}

void ThrowFileError(int err, const std::string& detail) {
  throw PlatformError(FileErrorNumber(err), detail + ": " + std::strerror(err),
                      IsLastingFileError(err));
}

Ending CurrentEnding() {
  try {
    // Rethrows the exception being handled so that its type picks the clause below; with none in
    // flight this would call std::terminate.
    throw;
  } catch (const StopRequested& stop) {
    return stop;
  } catch (const FatalError& fatal) {
    return fatal;
  } catch (const PlatformError& error) {
    return FatalError{error};
  }
}

}  // namespace vemo
