#include "platform/posix/files/link_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <deque>
#include <optional>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/system_call.h"

namespace vemo {
namespace {

constexpr int kMaxLinks = 40;  // the kernel's own limit

std::deque<std::string> Components(const std::string& path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = path.find('/', start);
    const std::size_t end = slash == std::string::npos ? path.size() : slash;
    if (end > start) parts.push_back(path.substr(start, end - start));
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return parts;
}

bool SharedSticky(const struct stat& dir) {
  return (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
}

// Whether an entry of this owner in that directory is one to trust there.
bool TrustedOwner(unsigned owner, const struct stat& dir) {
  return !SharedSticky(dir) || owner == ::geteuid() || owner == dir.st_uid;
}

// A part of the path that is missing, not a directory, out of the user's
// reach or too long: the kernel's own walk at the open fails there the same
// way and says so.
bool OpenReportsIt(int err) {
  return err == ENOENT || err == ENOTDIR || err == EACCES || err == ELOOP || err == ENAMETOOLONG;
}

[[noreturn]] void CannotCheck(int err, const std::string& path) {
  ThrowFileError(err, "cannot check the symbolic links on the way to " + Where(path));
}

// The status of a place on the walk; false when the walk ends there quietly.
bool Look(const char* call, const std::string& place, bool follow, struct stat& st,
          const std::string& path, const FaultHook& fault) {
  const auto looked = SystemCall(fault, call, [&] {
    return follow ? ::stat(place.c_str(), &st) : ::lstat(place.c_str(), &st);
  });
  if (looked.ok()) return true;
  if (!OpenReportsIt(looked.error())) CannotCheck(looked.error(), path);
  return false;
}

}  // namespace

void RefuseOtherUsersLinks(const std::string& path, const FaultHook& fault) {
  std::string walked = path.starts_with('/') ? "" : ".";
  std::deque<std::string> rest = Components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    const std::string here = std::string(walked).append("/").append(part);
    struct stat st {};
    if (!Look("lstat", here, false, st, path, fault)) return;
    if (!S_ISLNK(st.st_mode)) {
      walked = here;
      continue;
    }
    if (++links > kMaxLinks) return;
    const std::string directory = walked.empty() ? "/" : walked;
    struct stat dir {};
    if (!Look("stat", directory, true, dir, path, fault)) return;
    if (!TrustedOwner(st.st_uid, dir)) {
      throw PlatformError(kPermissionDenied,
                          Where(here) + " is a symbolic link that belongs to " +
                              UserName(st.st_uid) +
                              " in a directory shared by all users; vemo does not follow it",
                          true);
    }
    std::vector<char> buffer(PATH_MAX + 1);
    const auto read = SystemCall(fault, "readlink",
                                 [&] { return ::readlink(here.c_str(), buffer.data(), PATH_MAX); });
    if (!read.ok()) {
      if (OpenReportsIt(read.error())) return;
      CannotCheck(read.error(), path);
    }
    const std::string target(buffer.data(), static_cast<std::size_t>(read.value()));
    std::deque<std::string> parts = Components(target);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    if (target.starts_with('/')) walked = "";
  }
}

void RefuseOtherUsersFile(int fd, const std::string& path, const FaultHook& fault) {
  struct stat st {};
  if (const auto looked = SystemCall(fault, "fstat", [&] { return ::fstat(fd, &st); });
      !looked.ok())
    CannotCheck(looked.error(), path);
  if (!(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return;
  if (st.st_uid == ::geteuid()) return;
  const std::optional<std::string> real = PathOfDescriptor(fd);  // nothing without /proc
  if (!real) return;
  // Open already: whatever keeps the directory from being looked at, the
  // file is not one to write into unchecked.
  struct stat dir {};
  const std::string directory = DirectoryOf(*real);
  if (const auto looked =
          SystemCall(fault, "stat", [&] { return ::stat(directory.c_str(), &dir); });
      !looked.ok())
    CannotCheck(looked.error(), *real);
  if (TrustedOwner(st.st_uid, dir)) return;
  throw PlatformError(kPermissionDenied,
                      Where(*real) + " belongs to " + UserName(st.st_uid) +
                          " in a directory shared by all users; vemo does not write into it",
                      true);
}

}  // namespace vemo
