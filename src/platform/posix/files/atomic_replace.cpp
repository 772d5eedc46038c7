#include "platform/posix/files/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/files/attribute_copy.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

mode_t CurrentUmask() {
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
    const auto changed =
        SystemCall(fault, "fchmod", [&] { return ::fchmod(fd, 0666 & ~CurrentUmask()); });
    if (!changed.ok()) return changed.error();
  }
  if (const int err = WriteAll(fd, bytes, fault)) return err;
  return SystemCall(fault, "fsync", [fd] { return ::fsync(fd); }).error();
}

}  // namespace

int ReplaceByRename(int dir_fd, const std::string& name, int old_fd, const struct stat* old,
                    std::string_view bytes, const FaultHook& fault) {
  std::string temp;
  const auto made = CreateUniqueFile(dir_fd, SaveTemporaryPrefix(name), temp, fault);
  if (!made.ok()) return made.error();
  const int fd = made.value();
  int err = PrepareTemporary(fd, old_fd, old, bytes, fault);
  const auto closed = CloseDescriptor(fault, fd);
  if (!err) err = closed.error();
  if (!err) {
    err = SystemCall(fault, "rename", [&] {
            return ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str());
          }).error();
  }
  if (err) {
    RemoveName(dir_fd, temp, fault);
    return err;
  }
  SyncDirectory(dir_fd);  // makes the rename itself durable
  return 0;
}

}  // namespace vemo
