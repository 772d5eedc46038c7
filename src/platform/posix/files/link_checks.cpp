#include "platform/posix/files/link_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <optional>
#include <vector>

#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"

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

}  // namespace

void RefuseOtherUsersLinks(const std::string& path) {
  std::string walked = path.starts_with('/') ? "" : ".";
  std::deque<std::string> rest = Components(path);
  int links = 0;
  while (!rest.empty()) {
    const std::string part = std::move(rest.front());
    rest.pop_front();
    if (part == ".") continue;
    const std::string here = std::string(walked).append("/").append(part);
    struct stat st {};
    if (::lstat(here.c_str(), &st) != 0) return;
    if (!S_ISLNK(st.st_mode)) {
      walked = here;
      continue;
    }
    if (++links > kMaxLinks) return;
    const std::string directory = walked.empty() ? "/" : walked;
    struct stat dir {};
    if (::stat(directory.c_str(), &dir) != 0) return;
    if (!TrustedOwner(st.st_uid, dir)) {
      throw PlatformError(kPermissionDenied,
                          Where(here) + " is a symbolic link that belongs to " +
                              UserName(st.st_uid) +
                              " in a directory shared by all users; vemo does not follow it",
                          true);
    }
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink(here.c_str(), buffer.data(), PATH_MAX);
    if (n <= 0) return;
    const std::string target(buffer.data(), static_cast<std::size_t>(n));
    std::deque<std::string> parts = Components(target);
    rest.insert(rest.begin(), parts.begin(), parts.end());
    if (target.starts_with('/')) walked = "";
  }
}

void RefuseOtherUsersFile(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode))) return;
  if (st.st_uid == ::geteuid()) return;
  const std::optional<std::string> real = PathOfDescriptor(fd);
  if (!real) return;
  struct stat dir {};
  if (::stat(DirectoryOf(*real).c_str(), &dir) != 0 || TrustedOwner(st.st_uid, dir)) return;
  throw PlatformError(kPermissionDenied,
                      Where(*real) + " belongs to " + UserName(st.st_uid) +
                          " in a directory shared by all users; vemo does not write into it",
                      true);
}

}  // namespace vemo
