/*
 * Writes the new bytes to a temporary in the same directory, syncs and closes it, then renames it
 * over the name. The name therefore refers to either the old file or the fully written new one.
 * The first error skips the remaining steps up to the rename, removes the temporary and is
 * returned as an errno value.
 */
#include "platform/posix/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/attribute_copy.h"
#include "platform/posix/temporary_file.h"

namespace vemo {
namespace {

mode_t CurrentUmask() {
  // The mask can only be read by setting it, so the next call puts it back.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Everything up to the rename, on the temporary file; 0 or why it failed.
int PrepareTemporary(int fd, int old_fd, const struct stat* old, std::string_view bytes,
                     const FaultHook& fault) {
  if (old != nullptr) {
    if (const int result = KeepOwnerModeAndAttributes(old_fd, *old, fd, fault)) return result;
  } else {
    if (const int err = FaultOf(fault, "fchmod")) return err;
    // A umask of 022 gives a new file mode 0644.
    if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) return errno;
  }
  if (const int err = WriteAll(fd, bytes, fault)) return err;
  if (const int err = FaultOf(fault, "fsync")) return err;
  return ::fsync(fd) == 0 ? 0 : errno;
}

}  // namespace

int ReplaceByRename(int dir_fd, const std::string& name, int old_fd, const struct stat* old,
                    std::string_view bytes, const FaultHook& fault) {
  std::string temp;
  const int fd = CreateUniqueFile(dir_fd, kSaveTemporaryPrefix, temp, fault);
  if (fd < 0) return -fd;
  int err = PrepareTemporary(fd, old_fd, old, bytes, fault);
  const int close_fault = FaultOf(fault, "close");
  const int closed = ::close(fd);
  // A close error counts only when nothing failed earlier, so the first cause is reported.
  if (!err && (close_fault || closed != 0)) err = close_fault ? close_fault : errno;
  if (!err) err = FaultOf(fault, "rename");
  if (!err && ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()) != 0) err = errno;
  if (err) {
    ::unlinkat(dir_fd, temp.c_str(), 0);
    return err;
  }
  SyncDirectory(dir_fd);  // makes the rename itself durable
  return 0;
}

}  // namespace vemo
