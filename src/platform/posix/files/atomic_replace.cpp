#include "platform/posix/files/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/core/errors.h"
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
                         const std::function<void(int)>& written,
                         std::optional<struct stat>* status) {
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
  // The new file's status as written, before anything reads it back: what
  // tells, after the rename, that the name holds these very bytes.
  if (status != nullptr) {
    struct stat st {};
    if (SystemCall(fault, "fstat", [&] { return ::fstat(fd, &st); }).ok()) *status = st;
  }
  if (written) written(fd);
  const auto synced = SystemCall(fault, "fsync", [fd] { return ::fsync(fd); });
  return synced.ok() ? KeptAll::Done(true) : KeptAll::Failed(synced.error());
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file, unchanged. The time of its last status change tells a
// write whose maker put the time of change back (a copy that keeps times),
// which no program can set.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         SameTime(a.st_mtim, b.st_mtim) && SameTime(a.st_ctim, b.st_ctim);
}

// Whether the name still holds the file it held when the save began (or
// still none): a file another program renamed over it, removed or wrote
// meanwhile is not replaced unseen.
RenameResult StillThere(int dir_fd, const std::string& name, const struct stat* old,
                        const FaultHook& fault) {
  struct stat now {};
  const auto status = SystemCall(
      fault, "fstatat", [&] { return ::fstatat(dir_fd, name.c_str(), &now, AT_SYMLINK_NOFOLLOW); });
  if (!status.ok() && status.error() != ENOENT) return RenameResult::Failed(status.error());
  const bool same = old == nullptr ? !status.ok() : status.ok() && SameFile(now, *old);
  return RenameResult::Done(same ? Renamed::kDone : Renamed::kRefused);
}

// The temporary file's name until the rename has it, then nothing: it is
// removed on every other way out, also when a step throws.
class TemporaryName {
 public:
  TemporaryName(int dir_fd, const FaultHook& fault) : dir_fd_(dir_fd), fault_(fault) {}
  ~TemporaryName() {
    if (!name_.empty()) RemoveName(dir_fd_, name_, fault_);
  }
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  std::string& name() { return name_; }
  void Release() { name_.clear(); }

 private:
  const int dir_fd_;
  const FaultHook& fault_;
  std::string name_;
};

}  // namespace

RenameResult ReplaceByRename(int dir_fd, const std::string& name, int old_fd,
                             const struct stat* old, const std::vector<std::string_view>& pieces,
                             const FaultHook& fault, const RenameSteps& steps) {
  TemporaryName temp(dir_fd, fault);
  const auto made = CreateUniqueFile(dir_fd, SaveTemporaryPrefix(name), temp.name(), fault);
  if (!made.ok()) {
    temp.name().clear();  // nothing was made
    return RenameResult::Failed(made.error());
  }
  Descriptor file{made.value(), fault};
  std::optional<struct stat> written;
  const KeptAll prepared = PrepareTemporary(file.get(), old_fd, old, pieces, fault, steps.written,
                                            steps.renamed ? &written : nullptr);
  const int closed = file.Close();
  if (!prepared.ok()) return RenameResult::Failed(prepared.error());
  if (!prepared.value()) return RenameResult::Done(Renamed::kKeepsInPlace);
  if (closed != 0) return RenameResult::Failed(closed);
  if (steps.may_rename) {
    // The watch's word first, which may wait for its look to end; then the
    // name, so that what another program did to it meanwhile is seen. A
    // look that failed on a file the name no longer holds is no failure:
    // the caller takes the change in.
    bool may = false;
    try {
      may = steps.may_rename();
    } catch (const PlatformError&) {
      const RenameResult there = StillThere(dir_fd, name, old, fault);
      if (there.ok() && there.value() == Renamed::kRefused) return there;
      throw;
    }
    if (!may) return RenameResult::Done(Renamed::kRefused);
    const RenameResult there = StillThere(dir_fd, name, old, fault);
    if (!there.ok() || there.value() != Renamed::kDone) return there;
  }
  const auto renamed = SystemCall(fault, "rename", [&] {
    return ::renameat(dir_fd, temp.name().c_str(), dir_fd, name.c_str());
  });
  if (!renamed.ok()) return RenameResult::Failed(renamed.error());
  temp.Release();
  if (written) steps.renamed(*written);
  SyncDirectory(dir_fd);  // makes the rename itself durable
  return RenameResult::Done(Renamed::kDone);
}

}  // namespace vemo
