/*
 * Takes an exclusive flock on the directory in the constructor, without blocking, and keeps the
 * descriptor open for the object's life, since closing it gives up the lock.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

namespace vemo {

InstanceLock::InstanceLock(const std::string& directory) {
  fd_ = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  int rc;
  // A signal may interrupt the call before the lock is decided, so EINTR is tried again.
  do {
    rc = ::flock(fd_, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc == 0) {
    state_ = State::kHeld;
    return;
  }
  // Saved before close, which may overwrite errno.
  error_ = errno;
  state_ = error_ == EWOULDBLOCK ? State::kInUse : State::kNoLock;
  ::close(fd_);
  fd_ = -1;
}

InstanceLock::~InstanceLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

}  // namespace vemo
