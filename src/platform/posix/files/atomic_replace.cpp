#include "platform/posix/files/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include "platform/posix/descriptor.h"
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

// Everything up to the rename, on the temporary file.
KeptAll PrepareTemporary(int fd, int old_fd, const struct stat* old,
                         const std::vector<std::string_view>& pieces, const FaultHook& fault,
                         const std::function<void()>& written) {
  if (old != nullptr) {
    if (const KeptAll kept = KeepOwnerModeAndAttributes(old_fd, *old, fd, fault);
        !kept.ok() || !kept.value())
      return kept;
  } else {
    const auto changed =
        SystemCall(fault, "fchmod", [&] { return ::fchmod(fd, 0666 & ~CurrentUmask()); });
    if (!changed.ok()) return KeptAll::Failed(changed.error());
  }
  if (const int err = WriteAll(fd, pieces, fault)) return KeptAll::Failed(err);
  if (written) written();
  const auto synced = SystemCall(fault, "fsync", [fd] { return ::fsync(fd); });
  return synced.ok() ? KeptAll::Done(true) : KeptAll::Failed(synced.error());
}

}  // namespace

KeptAll ReplaceByRename(int dir_fd, const std::string& name, int old_fd, const struct stat* old,
                        const std::vector<std::string_view>& pieces, const FaultHook& fault,
                        const std::function<void()>& written) {
  std::string temp;
  const auto made = CreateUniqueFile(dir_fd, SaveTemporaryPrefix(name), temp, fault);
  if (!made.ok()) return KeptAll::Failed(made.error());
  Descriptor file{made.value(), fault};
  KeptAll result = PrepareTemporary(file.get(), old_fd, old, pieces, fault, written);
  const int closed = file.Close();
  const auto going = [&result] { return result.ok() && result.value(); };
  if (going() && closed != 0) result = KeptAll::Failed(closed);
  if (going()) {
    const auto renamed = SystemCall(
        fault, "rename", [&] { return ::renameat(dir_fd, temp.c_str(), dir_fd, name.c_str()); });
    if (!renamed.ok()) result = KeptAll::Failed(renamed.error());
  }
  if (!going()) {
    RemoveName(dir_fd, temp, fault);
    return result;
  }
  SyncDirectory(dir_fd);  // makes the rename itself durable
  return result;
}

}  // namespace vemo
