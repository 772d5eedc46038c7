#include "platform/posix/files/in_place_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/posix/descriptor.h"
#include "platform/posix/files/save_copy_record.h"
#include "platform/posix/files/save_error.h"
#include "platform/posix/files/temporary_file.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

constexpr std::uint64_t kWhole = std::numeric_limits<std::uint64_t>::max();

int Rewind(int fd, const FaultHook& fault) {
  return SystemCall(fault, "lseek", [fd] { return ::lseek(fd, 0, SEEK_SET); }).error();
}

// Copies `from`'s bytes from its start, `limit` of them or all, to `to` at
// its offset, a chunk at a time; `copied` counts them.
int CopyFromStart(int from, int to, std::uint64_t limit, std::vector<char>& chunk,
                  std::uint64_t& copied, const FaultHook& fault) {
  copied = 0;
  if (const int err = Rewind(from, fault)) return err;
  while (copied < limit) {
    const std::size_t room =
        static_cast<std::size_t>(std::min<std::uint64_t>(chunk.size(), limit - copied));
    const auto got = SystemCall(
        fault, "read", [&] { return ::read(from, chunk.data(), room); }, OnInterrupt::kRetry);
    if (!got.ok()) return got.error();
    if (got.value() == 0) return limit == kWhole ? 0 : EIO;  // shorter than the copy recorded
    const std::string_view bytes(chunk.data(), static_cast<std::size_t>(got.value()));
    if (const int err = WriteAll(to, bytes, fault)) return err;
    copied += bytes.size();
  }
  return 0;
}

// The file's content becomes exactly these pieces, made durable.
int Overwrite(int fd, const std::vector<std::string_view>& pieces, const FaultHook& fault) {
  if (const int err = Rewind(fd, fault)) return err;
  if (const int err = WriteAll(fd, pieces, fault)) return err;
  std::uint64_t size = 0;
  for (const std::string_view piece : pieces) size += piece.size();
  const auto cut =
      SystemCall(fault, "ftruncate", [&] { return ::ftruncate(fd, static_cast<off_t>(size)); });
  if (!cut.ok()) return cut.error();
  return SystemCall(fault, "fsync", [fd] { return ::fsync(fd); }).error();
}

// The old bytes back from the copy, made durable; no test's fault stops it.
int PutBack(int fd, int copy_fd, std::uint64_t old_size, std::vector<char>& chunk) {
  std::uint64_t copied = 0;
  if (const int err = Rewind(fd, {})) return err;
  if (const int err = CopyFromStart(copy_fd, fd, old_size, chunk, copied, {})) return err;
  const auto cut = SystemCall([&] { return ::ftruncate(fd, static_cast<off_t>(old_size)); });
  if (!cut.ok()) return cut.error();
  return SystemCall([fd] { return ::fsync(fd); }).error();
}

// The copy of the old bytes and the record of the save, made durable.
int WriteCopy(int fd, int copy_fd, const struct stat& st,
              const std::vector<std::string_view>& pieces, std::vector<char>& chunk,
              std::uint64_t& old_size, const FaultHook& fault) {
  if (const int err = CopyFromStart(fd, copy_fd, kWhole, chunk, old_size, fault)) return err;
  if (const int err =
          WriteAll(copy_fd, SaveCopyTrailer(old_size, pieces, st.st_dev, st.st_ino), fault))
    return err;
  return SystemCall(fault, "fsync", [copy_fd] { return ::fsync(copy_fd); }).error();
}

}  // namespace

void SaveInPlace(int dir_fd, const std::string& name, int fd,
                 const std::vector<std::string_view>& pieces, const std::string& target,
                 const FaultHook& fault) {
  struct stat st {};
  if (const int err = SystemCall(fault, "fstat", [&] { return ::fstat(fd, &st); }).error())
    ThrowSaveError(err, target);

  std::string copy;
  const auto made = CreateUniqueFile(dir_fd, name + std::string(kSaveCopyInfix), copy, fault);
  if (!made.ok()) ThrowSaveError(made.error(), target);
  // Open until the save is over: a write that fails puts the old bytes
  // back from it.
  Descriptor copy_file{made.value(), fault};
  const int copy_fd = copy_file.get();
  // The list's owner's, as the list is, so that the owner's next start
  // finds it; readable by that owner alone (mode 0600).
  const auto give = [&](uid_t owner) {
    return SystemCall(fault, "fchown", [&] { return ::fchown(copy_fd, owner, st.st_gid); }).ok();
  };
  if (st.st_uid != ::geteuid() && !give(st.st_uid)) give(static_cast<uid_t>(-1));
  std::vector<char> chunk(static_cast<std::size_t>(std::clamp<off_t>(st.st_size, 4096, 1 << 20)));
  std::uint64_t old_size = 0;
  if (const int err = WriteCopy(fd, copy_fd, st, pieces, chunk, old_size, fault)) {
    copy_file.Close();
    RemoveName(dir_fd, copy, fault);
    ThrowSaveError(err, target);
  }
  SyncDirectory(dir_fd);

  if (const int failed = Overwrite(fd, pieces, fault)) {
    // The file may be cut now: the old bytes go back, from the copy, and
    // the copy is kept only when even that does not go through.
    const int put_back = PutBack(fd, copy_fd, old_size, chunk);
    copy_file.Close();
    if (put_back != 0) ThrowSaveError(failed, target, "; the old entries are kept in " + copy);
    RemoveName(dir_fd, copy, fault);
    SyncDirectory(dir_fd);
    ThrowSaveError(failed, target);
  }
  copy_file.Close();
  RemoveName(dir_fd, copy, fault);
  SyncDirectory(dir_fd);
}

}  // namespace vemo
