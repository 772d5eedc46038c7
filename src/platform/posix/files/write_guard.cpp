#include "platform/posix/files/write_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/core/errors.h"
#include "platform/posix/descriptor.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The guard file goes before the lock: a writer waiting on it then finds
// its name gone once it has the lock, and takes the next one.
class HeldGuard final : public WriteGuard {
 public:
  HeldGuard(Descriptor fd, std::string path, FaultHook fault)
      : fault_(std::move(fault)), fd_(fd.Release(), fault_), path_(std::move(path)) {}
  ~HeldGuard() override {
    if (!path_.empty()) SystemCall(fault_, "unlink", [&] { return ::unlink(path_.c_str()); });
    fd_.Close();  // closing the one descriptor lets the lock go
  }
  HeldGuard(const HeldGuard&) = delete;
  HeldGuard& operator=(const HeldGuard&) = delete;

 private:
  FaultHook fault_;  // before the descriptor, which closes through it
  Descriptor fd_;
  std::string path_;  // empty when the data file itself is locked
};

// The data file as it really is: the end of its links, or for a file not
// made yet its directory's real path and its name.
std::string RealDataFile(const std::string& data_file, const FaultHook& fault) {
  if (std::optional<std::string> real = RealPath(data_file, fault)) return *std::move(real);
  const std::string directory = DirectoryOf(data_file);
  return RealPath(directory, fault).value_or(directory) + "/" + BaseOf(data_file);
}

std::string GuardPathBeside(const std::string& real) {
  return DirectoryOf(real) + "/." + BaseOf(real) + ".vemo-guard";
}

std::string GuardPathOf(const std::string& data_file, const FaultHook& fault) {
  return GuardPathBeside(RealDataFile(data_file, fault));
}

// Whether the name still holds the file open at fd: a guard file that was
// let go (and removed) while this writer waited for it is no guard.
// The data file is replaced by every save: a lock on the one a writer
// replaced meanwhile is no guard either. Its name is followed through the
// user's own links, as the save follows them. An open file is the same
// file for as long as it is open: where its look was taken at the open
// (held), it is not taken again.
bool StillNamed(int fd, const std::string& path, bool follow, const struct stat* held,
                const FaultHook& fault) {
  struct stat looked {
  }, named{};
  const bool got =
      (follow ? SystemCall(fault, "stat", [&] { return ::stat(path.c_str(), &named); })
              : SystemCall(fault, "lstat", [&] { return ::lstat(path.c_str(), &named); }))
          .ok();
  if (held == nullptr) {
    if (!SystemCall(fault, "fstat", [&] { return ::fstat(fd, &looked); }).ok()) return false;
    held = &looked;
  }
  return got && held->st_dev == named.st_dev && held->st_ino == named.st_ino;
}

// The guard file, made when missing, and its look; -1 when it cannot be
// used.
int OpenGuardFile(const std::string& guard, struct stat& st, const FaultHook& fault) {
  const auto opened = SystemCall(fault, "open", [&] {
    return ::open(guard.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0600);
  });
  if (!opened.ok()) return -1;
  if (!SystemCall(fault, "fstat", [&] { return ::fstat(opened.value(), &st); }).ok() ||
      !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    CloseDescriptor(fault, opened.value());
    return -1;
  }
  return opened.value();
}

void SleepMs(long ms) {
  const timespec pause{0, ms * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

std::string WriteGuardPath(const std::string& data_file) { return GuardPathOf(data_file, {}); }

std::unique_ptr<WriteGuard> TakeWriteGuard(const std::string& data_file, int wait_ms,
                                           const FaultHook& fault) {
  return TakeWriteGuardAt(data_file, RealDataFile(data_file, fault), wait_ms, fault);
}

std::unique_ptr<WriteGuard> TakeWriteGuardAt(const std::string& data_file,
                                             const std::string& real_data_file, int wait_ms,
                                             const FaultHook& fault) {
  const std::string guard = GuardPathBeside(real_data_file);
  // A writer holds the guard for one save, a few milliseconds: the wait
  // polls in short steps rather than blocking, so it is bounded.
  for (long waited = 0;;) {
    std::string path = guard;
    struct stat guard_file {};
    Descriptor held{OpenGuardFile(guard, guard_file, fault), fault};
    if (!held.valid()) {
      path.clear();
      held.Reset(SystemCall(fault, "open", [&] {
                   return ::open(data_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
                 }).value());
    }
    // Nothing to lock at all (no guard can be made and there is no file
    // yet): the save itself says what is wrong, or makes the file alone.
    if (!held.valid()) return nullptr;
    const int fd = held.get();
    // flock, which never meets the fcntl locks that keep a second vemo off
    // the list (one of them on the list's file, held for the whole run).
    const int err =
        SystemCall(fault, "flock", [&] { return ::flock(fd, LOCK_EX | LOCK_NB); }).error();
    if (err == 0 && (path.empty() ? StillNamed(fd, data_file, true, nullptr, fault)
                                  : StillNamed(fd, path, false, &guard_file, fault)))
      return std::make_unique<HeldGuard>(std::move(held), path, fault);
    held.Close();
    // A guard let go (its name removed) while this writer waited: the next
    // one, after a step like any wait, so a name that never matches again
    // ends in the error below rather than a spin.
    if (err != 0 && err != EWOULDBLOCK && err != EINTR) {
      // A file system without locks: nobody can hold the guard file there,
      // so it goes again rather than stay beside the list.
      if (!path.empty()) SystemCall(fault, "unlink", [&] { return ::unlink(path.c_str()); });
      return nullptr;
    }
    if (waited >= wait_ms) break;
    const long step = waited < 100 ? 2 : 20;
    SleepMs(step);
    waited += step;
  }
  throw PlatformError(kPermissionDenied, "another program has been writing " + Where(data_file) +
                                             " for " + std::to_string(wait_ms / 1000) +
                                             " seconds; try again");
}

}  // namespace vemo
