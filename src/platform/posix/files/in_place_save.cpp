#include "platform/posix/files/in_place_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

int ReadWhole(int fd, std::string& bytes, const FaultHook& fault) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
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
  if (::lseek(fd, 0, SEEK_SET) < 0) return errno;
  if (const int err = WriteAll(fd, bytes, fault)) return err;
  const auto cut = SystemCall(fault, "ftruncate",
                              [&] { return ::ftruncate(fd, static_cast<off_t>(bytes.size())); });
  if (!cut.ok()) return cut.error();
  return SystemCall(fault, "fsync", [fd] { return ::fsync(fd); }).error();
}

}  // namespace

InPlaceResult SaveInPlace(int dir_fd, const std::string& name, int fd, std::string_view bytes,
                          const FaultHook& fault) {
  std::string old;
  if (const int err = ReadWhole(fd, old, fault)) return {err};

  struct stat st {};
  if (::fstat(fd, &st) != 0) return {errno};

  std::string copy;
  const auto made = CreateUniqueFile(dir_fd, name + std::string(kSaveCopyInfix), copy, fault);
  if (!made.ok()) return {made.error()};
  const int copy_fd = made.value();
  // The list's owner's, as the list is, so that the owner's next start
  // finds it; readable by that owner alone (mode 0600).
  if (st.st_uid != ::geteuid() && ::fchown(copy_fd, st.st_uid, st.st_gid) != 0)
    static_cast<void>(::fchown(copy_fd, static_cast<uid_t>(-1), st.st_gid));
  int err = WriteAll(copy_fd, old, fault);
  if (!err) err = WriteAll(copy_fd, SaveCopyTrailer(old, bytes, st.st_dev, st.st_ino), fault);
  if (!err) err = SystemCall(fault, "fsync", [copy_fd] { return ::fsync(copy_fd); }).error();
  ::close(copy_fd);
  if (err) {
    ::unlinkat(dir_fd, copy.c_str(), 0);
    return {err};
  }
  SyncDirectory(dir_fd);

  if (const int failed = Overwrite(fd, bytes, fault)) {
    // The file may be cut now: the old bytes go back, from memory, and the
    // copy is kept only when even that does not go through.
    if (Overwrite(fd, old, {}) != 0) return {failed, copy};
    ::unlinkat(dir_fd, copy.c_str(), 0);
    SyncDirectory(dir_fd);
    return {failed};
  }
  ::unlinkat(dir_fd, copy.c_str(), 0);
  SyncDirectory(dir_fd);
  return {};
}

}  // namespace vemo
