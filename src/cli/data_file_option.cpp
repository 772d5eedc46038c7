#include "cli/data_file_option.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/posix/file_paths.h"

namespace vemo {

std::optional<std::string> DataDirectoryProblem(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) {
    if (errno == ENOENT) return "the directory " + directory + " for " + path + " does not exist";
    if (errno == ENOTDIR) return directory + " in " + path + " is not a directory";
    return std::nullopt;  // the load and save report what is wrong
  }
  if (!S_ISDIR(status.st_mode)) return directory + " in " + path + " is not a directory";
  return std::nullopt;
}

}  // namespace vemo
