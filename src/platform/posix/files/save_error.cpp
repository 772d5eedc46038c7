/*
 * Turns a failed save's errno into a thrown error, giving ENOENT a code of its own and leaving the
 * rest to ThrowFileError.
 */
#include "platform/posix/files/save_error.h"

#include <cerrno>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"

namespace vemo {

void ThrowSaveError(int err, const std::string& target, const std::string& more) {
  const std::string detail = "cannot write " + Where(target);
  if (err == ENOENT) throw PlatformError(kPathNotFound, detail + ": " + std::strerror(err) + more);
  ThrowFileError(err, detail + more);
}

}  // namespace vemo
