#include "shell/data_file_option.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/report_text.h"

namespace vemo {

std::string DirectoryOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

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

std::string FileAndDirectory(const std::string& path) {
  const std::string directory = DirectoryOf(path);
  const auto slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::unique_ptr<char, decltype(&std::free)> absolute(::realpath(directory.c_str(), nullptr),
                                                             &std::free);
  return name + " in " + (absolute ? std::string(absolute.get()) : directory);
}

void ReportProblem(std::string_view message) { Report(message); }

}  // namespace vemo
