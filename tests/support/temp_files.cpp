/*
 * Gives tests a real directory of their own that goes away with its owner, and helpers that read,
 * write and list files by path.
 */
#include "support/temp_files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vemo {

namespace fs = std::filesystem;

// mkdtemp replaces the six X characters in place, so it needs a writable buffer, and pattern then
// holds the real name.
TempDir::TempDir(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed for " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Removing entries needs write permission on the directory, which a test may have taken away.
  // The error_code overloads keep a failed cleanup from throwing out of the destructor.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteBytes(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

void WriteKeepingTheTime(const std::string& path, std::string_view bytes) {
  struct stat before {};
  if (stat(path.c_str(), &before) != 0) throw std::runtime_error("stat failed for " + path);
  // Without O_TRUNC the file keeps its length when bytes is shorter, and its old tail stays.
  const int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) throw std::runtime_error("open failed for " + path);
  const struct timespec times[2] = {before.st_atim, before.st_mtim};
  // The times are set after the write, which would itself change them. A short write counts as a
  // failure, and the descriptor is closed before the throw.
  const bool written =
      pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()) &&
      futimens(fd, times) == 0;
  close(fd);
  if (!written) throw std::runtime_error("the write or the times failed for " + path);
}

std::vector<std::string> NamesIn(const std::string& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory))
    names.push_back(entry.path().filename().string());
  // Directory iteration has no specified order.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vemo
