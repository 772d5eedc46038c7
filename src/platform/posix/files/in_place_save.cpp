#include "platform/posix/files/in_place_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/descriptor.h"
#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/save_error.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

int Rewind(int fd, const FaultHook& fault) {
  return SystemCall(fault, "lseek", [fd] { return ::lseek(fd, 0, SEEK_SET); }).error();
}

int ReadWhole(int fd, std::string& bytes, const FaultHook& fault) {
  if (const int err = Rewind(fd, fault)) return err;
  char chunk[65536];
  for (;;) {
    const auto got = SystemCall(
        fault, "read", [&] { return ::read(fd, chunk, sizeof chunk); }, OnInterrupt::kRetry);
    if (!got.ok()) return got.error();
    if (got.value() == 0) return 0;
    bytes.append(chunk, static_cast<std::size_t>(got.value()));
  }
}

// The file's content becomes exactly these bytes, made durable.
int Overwrite(int fd, std::string_view bytes, const FaultHook& fault) {
  if (const int err = Rewind(fd, fault)) return err;
  if (const int err = WriteAll(fd, bytes, fault)) return err;
  const auto cut = SystemCall(fault, "ftruncate",
                              [&] { return ::ftruncate(fd, static_cast<off_t>(bytes.size())); });
  if (!cut.ok()) return cut.error();
  return SystemCall(fault, "fsync", [fd] { return ::fsync(fd); }).error();
}

}  // namespace

void SaveInPlace(int dir_fd, const std::string& name, int fd, std::string_view bytes,
                 const std::string& target, const FaultHook& fault) {
  std::string old;
  if (const int err = ReadWhole(fd, old, fault)) ThrowSaveError(err, target);

  struct stat st {};
  if (const int err = SystemCall(fault, "fstat", [&] { return ::fstat(fd, &st); }).error())
    ThrowSaveError(err, target);

  std::string copy;
  const auto made = CreateUniqueFile(dir_fd, name + std::string(kSaveCopyInfix), copy, fault);
  if (!made.ok()) ThrowSaveError(made.error(), target);
  Descriptor copy_file{made.value(), fault};
  const int copy_fd = copy_file.get();
  // The list's owner's, as the list is, so that the owner's next start
  // finds it; readable by that owner alone (mode 0600).
  const auto give = [&](uid_t owner) {
    return SystemCall(fault, "fchown", [&] { return ::fchown(copy_fd, owner, st.st_gid); }).ok();
  };
  if (st.st_uid != ::geteuid() && !give(st.st_uid)) give(static_cast<uid_t>(-1));
  int err = WriteAll(copy_fd, old, fault);
  if (!err) err = WriteAll(copy_fd, SaveCopyTrailer(old, bytes, st.st_dev, st.st_ino), fault);
  if (!err) err = SystemCall(fault, "fsync", [copy_fd] { return ::fsync(copy_fd); }).error();
  copy_file.Close();
  if (err) {
    RemoveName(dir_fd, copy, fault);
    ThrowSaveError(err, target);
  }
  SyncDirectory(dir_fd);

  if (const int failed = Overwrite(fd, bytes, fault)) {
    // The file may be cut now: the old bytes go back, from memory, and the
    // copy is kept only when even that does not go through.
    if (Overwrite(fd, old, {}) != 0)
      ThrowSaveError(failed, target, "; the old entries are kept in " + copy);
    RemoveName(dir_fd, copy, fault);
    SyncDirectory(dir_fd);
    ThrowSaveError(failed, target);
  }
  RemoveName(dir_fd, copy, fault);
  SyncDirectory(dir_fd);
}

}  // namespace vemo
