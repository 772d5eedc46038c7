#include "platform/posix/files/write_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

// The guard file goes before the lock: a writer waiting on it then finds
// its name gone once it has the lock, and takes the next one.
class HeldGuard final : public WriteGuard {
 public:
  HeldGuard(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HeldGuard() override {
    if (!path_.empty()) ::unlink(path_.c_str());
    ::close(fd_);  // closing the one descriptor lets the lock go
  }
  HeldGuard(const HeldGuard&) = delete;
  HeldGuard& operator=(const HeldGuard&) = delete;

 private:
  int fd_;
  std::string path_;  // empty when the data file itself is locked
};

std::string RealPath(const std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::realpath(path.c_str(), buffer.data()) != nullptr) return buffer.data();
  return {};
}

// The data file as it really is: the end of its links, or for a file not
// made yet its directory's real path and its name.
std::string RealDataFile(const std::string& data_file) {
  std::string real = RealPath(data_file);
  if (!real.empty()) return real;
  const std::string directory = RealPath(DirectoryOf(data_file));
  return (directory.empty() ? DirectoryOf(data_file) : directory) + "/" + BaseOf(data_file);
}

// Whether the name still holds the file open at fd: a guard file that was
// let go (and removed) while this writer waited for it is no guard.
// The data file is replaced by every save: a lock on the one a writer
// replaced meanwhile is no guard either. Its name is followed through the
// user's own links, as the save follows them.
bool StillNamed(int fd, const std::string& path, bool follow) {
  struct stat held {
  }, named{};
  const int got = follow ? ::stat(path.c_str(), &named) : ::lstat(path.c_str(), &named);
  return ::fstat(fd, &held) == 0 && got == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The guard file, made when missing; -1 when it cannot be used.
int OpenGuardFile(const std::string& guard) {
  const auto opened = SystemCall([&] {
    return ::open(guard.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0600);
  });
  if (!opened.ok()) return -1;
  struct stat st {};
  if (::fstat(opened.value(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
    ::close(opened.value());
    return -1;
  }
  return opened.value();
}

void SleepMs(long ms) {
  const timespec pause{0, ms * 1000000L};
  ::nanosleep(&pause, nullptr);
}

}  // namespace

std::string WriteGuardPath(const std::string& data_file) {
  const std::string real = RealDataFile(data_file);
  return DirectoryOf(real) + "/." + BaseOf(real) + ".vemo-guard";
}

std::unique_ptr<WriteGuard> TakeWriteGuard(const std::string& data_file, int wait_ms) {
  const std::string guard = WriteGuardPath(data_file);
  // A writer holds the guard for one save, a few milliseconds: the wait
  // polls in short steps rather than blocking, so it is bounded.
  for (long waited = 0;;) {
    std::string path = guard;
    int fd = OpenGuardFile(guard);
    if (fd < 0) {
      path.clear();
      fd = ::open(data_file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    // Nothing to lock at all (no guard can be made and there is no file
    // yet): the save itself says what is wrong, or makes the file alone.
    if (fd < 0) return nullptr;
    // flock, which never meets the fcntl locks that keep a second vemo off
    // the list (one of them on the list's file, held for the whole run).
    const int err = ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
    if (err == 0) {
      if (path.empty() ? StillNamed(fd, data_file, true) : StillNamed(fd, path, false))
        return std::make_unique<HeldGuard>(fd, path);
      ::close(fd);  // let go meanwhile: the next one
      continue;
    }
    ::close(fd);
    if (err != EWOULDBLOCK && err != EINTR) return nullptr;  // a file system without locks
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
