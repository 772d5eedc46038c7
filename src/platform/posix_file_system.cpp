#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/errors.h"

namespace vemo {
namespace {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

mode_t CurrentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "VEMO.DAT in /home/ann/tasks": the file and the absolute directory, for
// reports a user can act on.
std::string Where(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  std::vector<char> buffer(PATH_MAX + 1);
  const char* absolute = ::realpath(directory.c_str(), buffer.data());
  return BaseOf(path) + " in " + (absolute ? absolute : directory.c_str());
}

std::string WhatIsNotRegular(const std::string& path, mode_t mode) {
  if (S_ISDIR(mode)) return Where(path) + " is a directory, not a data file";
  if (S_ISFIFO(mode)) return Where(path) + " is a FIFO, not a data file";
  return Where(path) + " is not a regular file";
}

[[noreturn]] void ReadFailed(int err, const std::string& path) {
  ThrowFileError(err, "cannot read " + Where(path));
}

// A save that fails. A missing directory (removed while the program ran) is
// "path not found", never "file not found": that number means a missing
// data file to create, which a save cannot cure.
[[noreturn]] void ThrowSaveError(int err, const std::string& target) {
  const std::string detail = "cannot write " + Where(target);
  if (err == ENOENT) throw PlatformError(kPathNotFound, detail + ": " + std::strerror(err));
  ThrowFileError(err, detail);
}

// Closes a descriptor on every way out of a scope.
struct FdCloser {
  int fd = -1;
  ~FdCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string PosixFileSystem::ResolveLinks(const std::string& path) {
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return target;
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(target.c_str(), buffer.data(), PATH_MAX);
    if (n < 0) return target;
    std::string link(buffer.data(), static_cast<std::size_t>(n));
    target = (!link.empty() && link[0] == '/') ? link : DirectoryOf(target) + "/" + link;
  }
  return target;
}

std::string PosixFileSystem::ReadFile(const std::string& path) {
  // O_NONBLOCK so that opening a FIFO never waits for a writer.
  int err = Fault("open");
  const int fd = err ? -1 : ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // errno is taken before Where(), whose own calls may change it.
  if (fd < 0) ReadFailed(err ? err : errno, path);
  FdCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) ReadFailed(errno, path);
  if (!S_ISREG(st.st_mode))
    throw PlatformError(kPathAccessError, WhatIsNotRegular(path, st.st_mode), true);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[65536];
  for (;;) {
    err = Fault("read");
    const ssize_t n = err ? -1 : ::read(fd, chunk, sizeof chunk);
    if (n == 0) break;
    if (n < 0) {
      if (!err && errno == EINTR) continue;
      ReadFailed(err ? err : errno, path);
    }
    bytes.append(chunk, static_cast<std::size_t>(n));
  }
  return bytes;
}

void PosixFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  const std::string target = ResolveLinks(path);
  const std::string directory = DirectoryOf(target);
  std::string temp = directory + "/.vemo-save-XXXXXX";

  // The rename would replace whatever the name holds, so the checks that
  // writing in place would make come first: a FIFO or a directory is not
  // replaced, and a file the user may not write (a read-only file) is kept.
  struct stat old {};
  const bool existed = ::stat(target.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode))
    throw PlatformError(kPathAccessError, WhatIsNotRegular(target, old.st_mode), true);
  int err = Fault("access");
  if (existed && (err || ::access(target.c_str(), W_OK) != 0))
    ThrowSaveError(err ? err : errno, target);

  err = Fault("mkstemp");
  const int fd = err ? -1 : ::mkstemp(temp.data());
  if (fd < 0) ThrowSaveError(err ? err : errno, target);
  FdCloser closer{fd};
  auto fail = [&](int e) {
    ::unlink(temp.c_str());
    ThrowSaveError(e, target);
  };

  // The new file gets the old one's permission bits (and owner, where the
  // system lets us), or the usual bits for a new file.
  const mode_t mode = existed ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());
  err = Fault("fchmod");
  if (err || ::fchmod(fd, mode) != 0) fail(err ? err : errno);
  if (existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    if (::fchown(fd, old.st_uid, old.st_gid) == 0) ::fchmod(fd, mode);
  }

  std::size_t written = 0;
  while (written < bytes.size()) {
    err = Fault("write");
    const ssize_t n = err ? -1 : ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (!err && errno == EINTR) continue;
      fail(err ? err : errno);
    }
    written += static_cast<std::size_t>(n);
  }
  err = Fault("fsync");
  if (err || ::fsync(fd) != 0) fail(err ? err : errno);
  closer.fd = -1;
  err = Fault("close");
  const int closed = ::close(fd);
  if (err || closed != 0) fail(err ? err : errno);
  err = Fault("rename");
  if (err || ::rename(temp.c_str(), target.c_str()) != 0) fail(err ? err : errno);

  // Make the rename itself durable.
  const int dir_fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

}  // namespace vemo
