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

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, std::string_view bytes);
// The names a directory holds, sorted: what a save left beside the file.
std::vector<std::string> NamesIn(const std::string& directory);

}  // namespace vemo
