#include "platform/core/file_system.h"

#include <algorithm>
#include <cstring>

namespace vemo {
namespace {

// The pieces of bytes read whole, for a file system that reads no other way.
class WholeFileReader final : public FileReader {
 public:
  explicit WholeFileReader(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t size() const override { return bytes_.size(); }
  std::size_t Read(char* into, std::size_t room) override {
    const std::size_t n = std::min(room, bytes_.size() - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

}  // namespace

std::unique_ptr<FileReader> FileSystem::OpenFile(const std::string& path) {
  return std::make_unique<WholeFileReader>(ReadFile(path));
}

}  // namespace vemo
