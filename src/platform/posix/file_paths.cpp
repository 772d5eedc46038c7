/*
 * Splits paths at their last slash, finds where a path or an open descriptor really leads, and
 * words files and users for reports. The two look-ups return nothing on failure, and Where then
 * falls back to the directory as given.
 */
#include "platform/posix/file_paths.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/posix/system_call.h"

namespace vemo {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // For "/a" the slash is at 0, and the cut below would give an empty string instead of the root.
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string Where(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  return BaseOf(path) + " in " + RealPath(directory, {}).value_or(directory);
}

std::optional<std::string> PathOfDescriptor(int fd, const FaultHook& fault) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  std::vector<char> buffer(PATH_MAX + 1);
  const auto read = SystemCall(fault, "readlink",
                               [&] { return ::readlink(link.c_str(), buffer.data(), PATH_MAX); });
  // A pipe or socket reads as "pipe:[123]", with no leading slash, so it has no path to give.
  if (!read.ok() || read.value() == 0 || buffer[0] != '/') return std::nullopt;
  // readlink adds no terminating NUL, so the length comes from its result.
  std::string path(buffer.data(), static_cast<std::size_t>(read.value()));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() &&
      path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    return std::nullopt;
  return path;
}

std::optional<std::string> RealPath(const std::string& path, const FaultHook& fault) {
  // Of the size it needs, not PATH_MAX bytes filled first; realpath answers
  // a pointer: null is its -1.
  std::unique_ptr<char, decltype(&std::free)> resolved_path(nullptr, &std::free);
  const auto resolved = SystemCall(fault, "realpath", [&] {
    // Given null, realpath allocates the result with malloc, hence the free as deleter.
    resolved_path.reset(::realpath(path.c_str(), nullptr));
    return resolved_path != nullptr ? 0 : -1;
  });
  if (!resolved.ok()) return std::nullopt;
  return std::string(resolved_path.get());
}

std::string UserName(unsigned uid) {
  const passwd* user = ::getpwuid(uid);
  return user ? user->pw_name : "user " + std::to_string(uid);
}

}  // namespace vemo
