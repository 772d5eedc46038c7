#include "platform/headless/memory_file_system.h"

#include <new>
#include <stdexcept>

#include "platform/core/errors.h"

namespace vemo {

std::string MemoryFileSystem::ReadFile(const std::string& path) {
  ++reads_;
  if (!read_failures_.empty()) {
    const int err = read_failures_.front();
    read_failures_.pop_front();
    ThrowFileError(err, "cannot read " + path);
  }
  auto it = files_.find(path);
  if (it == files_.end()) throw PlatformError(kFileNotFound, path);
  seen_[path] = versions_[path];
  std::string bytes = it->second;
  if (auto later = after_read_.find(path); later != after_read_.end()) {
    const auto action = std::move(later->second);
    after_read_.erase(later);
    action(*this);
  }
  return bytes;
}

void MemoryFileSystem::ReplaceFile(const std::string& path, std::string_view bytes) {
  ++replaces_;
  if (!guarded_) ++unguarded_replaces_;
  if (out_of_memory_replaces_ > 0) {
    --out_of_memory_replaces_;
    throw std::bad_alloc();  // the old file stays as it was
  }
  if (!replace_failures_.empty()) {
    const int err = replace_failures_.front();
    replace_failures_.pop_front();
    ThrowFileError(err, "cannot write " + path);  // the old file stays as it was
  }
  files_[path] = std::string(bytes);
  seen_[path] = ++versions_[path];
}

std::string MemoryFileSystem::KeepElsewhere(const std::string& path, std::string_view bytes) {
  std::string beside = path + ".vemo-unsaved";
  ReplaceFile(beside, bytes);
  return beside;
}

bool MemoryFileSystem::ChangedOnDisk(const std::string& path) {
  const auto seen = seen_.find(path);
  return Exists(path) && seen != seen_.end() && seen->second != versions_[path];
}

namespace {
class MemoryGuard final : public WriteGuard {
 public:
  explicit MemoryGuard(bool& held) : held_(held) { held_ = true; }
  ~MemoryGuard() override { held_ = false; }
  MemoryGuard(const MemoryGuard&) = delete;
  MemoryGuard& operator=(const MemoryGuard&) = delete;

 private:
  bool& held_;
};
}  // namespace

std::unique_ptr<WriteGuard> MemoryFileSystem::GuardWrites(const std::string& path) {
  if (guarded_) throw std::logic_error("the write guard of " + path + " taken twice");
  return std::make_unique<MemoryGuard>(guarded_);
}

}  // namespace vemo
