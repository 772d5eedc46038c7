/*
 * Tests with stat whether the directory part of a data file's path exists and is a directory, and
 * passes path wording and stderr reports on to the shared POSIX helpers.
 */
#include "shell/data_file_option.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/posix/file_paths.h"
#include "platform/posix/report_text.h"

namespace vemo {

std::optional<std::string> DataDirectoryProblem(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  struct stat status {};
  if (::stat(directory.c_str(), &status) != 0) {
    if (errno == ENOENT) return "the directory " + directory + " for " + path + " does not exist";
    if (errno == ENOTDIR) return directory + " in " + path + " is not a directory";
    return std::nullopt;  // the load and save report what is wrong
  }
  // stat follows symbolic links, so a link that leads to a directory passes.
  if (!S_ISDIR(status.st_mode)) return directory + " in " + path + " is not a directory";
  return std::nullopt;
}

std::string FileAndDirectory(const std::string& path) { return Where(path); }

void ReportProblem(std::string_view message) { Report(message); }

}  // namespace vemo
