#include "platform/posix/instance_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/posix/file_paths.h"
#include "platform/posix/save_temporary_name.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {
std::string AbsoluteDirectory(const std::string& path) {
  std::vector<char> buffer(PATH_MAX + 1);
  const char* absolute = ::realpath(path.c_str(), buffer.data());
  return absolute ? absolute : path;
}
}  // namespace

InstanceLock::InstanceLock(const std::string& data_file) : data_file_(data_file) {
  const std::string own_directory = DirectoryOf(data_file);
  real_directory_ = own_directory;
  bool several_names = false;
  // Where the kernel's own walk of the links ends; a missing file or a
  // dangling link leaves only the name's directory to lock.
  const int fd = ::open(data_file.c_str(), O_PATH | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (auto real = PathOfDescriptor(fd)) real_directory_ = DirectoryOf(*real);
    several_names = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink > 1;
    ::close(fd);
  }
  if (!Lock(real_directory_, true)) return;
  if (!Lock(own_directory, true)) return;
  if (several_names) Lock(data_file, false);
}

bool InstanceLock::Lock(const std::string& path, bool directory) {
  const int flags =
      directory ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  const auto opened = SystemCall([&] { return ::open(path.c_str(), flags); });
  place_ = directory ? AbsoluteDirectory(path) : Where(path);
  if (!opened.ok()) {
    error_ = opened.error();
    state_ = State::kNoLock;
    return false;
  }
  const int fd = opened.value();
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    const std::pair<unsigned long, unsigned long> id{st.st_dev, st.st_ino};
    for (const auto& held : locked_) {
      if (held == id) {  // a second open of it would conflict with our own
        ::close(fd);
        return true;
      }
    }
    locked_.push_back(id);
  }
  const auto locked =
      SystemCall([fd] { return ::flock(fd, LOCK_EX | LOCK_NB); }, OnInterrupt::kRetry);
  if (!locked.ok()) {
    error_ = locked.error();
    state_ = error_ == EWOULDBLOCK ? State::kInUse : State::kNoLock;
    ::close(fd);
    return false;
  }
  fds_.push_back(fd);
  return true;
}

InstanceLock::~InstanceLock() {
  // Closing the only descriptor of each open file releases its lock.
  for (int fd : fds_) ::close(fd);
}

std::string InstanceLock::Report() const {
  const std::string file = BaseOf(data_file_);
  switch (state_) {
    case State::kHeld: return {};
    case State::kInUse: return Where(data_file_) + " is in use by another vemo";
    case State::kNoLock: break;
  }
  return "cannot lock " + place_ + " against a second vemo on " + file + ": " +
         std::strerror(error_) + "; not started";
}

namespace {
bool IsSaveTemporaryName(const char* name) {
  const std::size_t prefix = kSaveTemporaryPrefix.size();
  if (std::strncmp(name, kSaveTemporaryPrefix.data(), prefix) != 0) return false;
  if (std::strlen(name) != prefix + 6) return false;
  for (const char* c = name + prefix; *c; ++c)
    if (!std::isalnum(static_cast<unsigned char>(*c))) return false;
  return true;
}
}  // namespace

void InstanceLock::RemoveStaleSaveTemporaries() const {
  if (state_ != State::kHeld) return;
  DIR* dir = ::opendir(real_directory_.c_str());
  if (dir == nullptr) return;
  const int dir_fd = ::dirfd(dir);
  while (const dirent* entry = ::readdir(dir)) {
    if (!IsSaveTemporaryName(entry->d_name)) continue;
    struct stat st {};
    if (::fstatat(dir_fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(dir);
}

std::string CurrentDirectory() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (::getcwd(buffer.data(), buffer.size()) == nullptr) return ".";
  return buffer.data();
}

}  // namespace vemo
