/*
 * Checks with one stat call, before any load or save, whether the directory meant to hold the data
 * file exists and is a directory, and words the problem if not.
 */
#include "cli/data_file_option.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/file_paths.h"
#include "platform/posix/system_call.h"

namespace vemo {

std::optional<std::string> DataDirectoryProblem(const std::string& path, const FaultHook& fault) {
  const std::string directory = DirectoryOf(path);
  struct stat status {};
  if (const auto looked =
          SystemCall(fault, "stat", [&] { return ::stat(directory.c_str(), &status); });
      !looked.ok()) {
    if (looked.error() == ENOENT)
      return "the directory " + directory + " for " + path + " does not exist";
    if (looked.error() == ENOTDIR) return directory + " in " + path + " is not a directory";
    return std::nullopt;  // the load and save report what is wrong
  }
  // stat succeeds on a plain file too; ENOTDIR arises only when an earlier part of the path is no
  // directory.
  if (!S_ISDIR(status.st_mode)) return directory + " in " + path + " is not a directory";
  return std::nullopt;
}

}  // namespace vemo
