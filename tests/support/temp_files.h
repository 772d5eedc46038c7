// Real files for tests: a fresh directory under the temporary directory,
// removed with all it holds (made writable again first) when the test ends,
// and whole-file reads and writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vemo {

class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "vemo");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(std::string_view name) const { return path_ + "/" + std::string(name); }

 private:
  std::string path_;
};

// A list file in a fresh directory, for a fixture that lists it as a base
// before the store it is given to, so that the directory is made first.
struct ListFileInTempDir {
  explicit ListFileInTempDir(std::string_view prefix) : temp_(prefix) {}
  TempDir temp_;
  std::string file_ = temp_.path() + "/VEMO.DAT";
};

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
// Writes bytes over the file's own from its start (the same inode), then
// gives it back the times it had: only its bytes tell the change. Throws
// std::runtime_error when a step fails.
void WriteKeepingTheTime(const std::string& path, std::string_view bytes);
// The names a directory holds, sorted: what a save left beside the file.
std::vector<std::string> NamesIn(const std::string& directory);

}  // namespace vemo
