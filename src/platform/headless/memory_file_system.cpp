/*
 * Holds files as byte strings by path, with failures and one-time actions that strike at set
 * points of a read or a replace. Each store raises the path's number in versions_, and seen_ keeps
 * the number last read or stored here; a difference between the two counts as a change from
 * outside. Both ways of replacing pass through StartReplace, which throws the failures that are
 * set, before Store touches the contents.
 */
#include "platform/headless/memory_file_system.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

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
  // Copied before the action runs, so the caller gets the contents from before whatever the action
  // does to the file.
  std::string bytes = it->second;
  if (auto later = after_read_.find(path); later != after_read_.end()) {
    const auto action = std::move(later->second);
    after_read_.erase(later);
    action(*this);
  }
  return bytes;
}

namespace {

class PieceReader final : public FileReader {
 public:
  PieceReader(std::string bytes, int fail_with, std::size_t fail_after)
      : bytes_(std::move(bytes)), fail_with_(fail_with), fail_after_(fail_after) {}
  std::size_t size() const override { return bytes_.size(); }
  std::size_t Read(char* into, std::size_t room) override {
    // Reads come in uneven pieces, so a caller has to loop until it gets 0. With 20 bytes, ample
    // room and a failure set after 5, the first two reads give 1 and 4 bytes and the third throws.
    static constexpr std::size_t kSizes[] = {1, 7, 2, 64, 3, 4096};
    if (fail_with_ != 0 && at_ >= fail_after_) ThrowFileError(fail_with_, "cannot read");
    std::size_t n = std::min({room, kSizes[turn_++ % std::size(kSizes)], bytes_.size() - at_});
    if (fail_with_ != 0) n = std::min(n, fail_after_ - at_);
    std::memcpy(into, bytes_.data() + at_, n);
    at_ += n;
    return n;
  }

 private:
  std::string bytes_;
  int fail_with_;
  std::size_t fail_after_;
  std::size_t at_ = 0;
  std::size_t turn_ = 0;
};

}  // namespace

std::unique_ptr<FileReader> MemoryFileSystem::OpenFile(const std::string& path) {
  // Taken before the read, so the failure is used up even when ReadFile throws.
  const PartWay failure = std::exchange(part_way_failure_, {});
  return std::make_unique<PieceReader>(ReadFile(path), failure.err, failure.after);
}

void MemoryFileSystem::ReplaceFile(const std::string& path, const BytePieces& pieces) {
  StartReplace(path);
  Store(path, pieces);
}

// The file it replaces is given to watch as it is now, in a copy of its
// own, so that reading it on another thread shares nothing with this one.
bool MemoryFileSystem::ReplaceFileWatched(const std::string& path, const BytePieces& pieces,
                                          ReplaceWatch& watch) {
  ++watched_replaces_;
  StartReplace(path);
  const bool existed = Exists(path);
  const int version = existed ? versions_[path] : 0;
  // The new bytes are not given to be read back meanwhile: the read-back
  // reads the file after the replace.
  const PartWay failure = existed ? std::exchange(part_way_failure_, {}) : PartWay{};
  watch.Written(
      existed ? std::make_unique<PieceReader>(files_[path], failure.err, failure.after) : nullptr,
      nullptr);
  if (auto during = during_write_.find(path); during != during_write_.end()) {
    const auto action = std::move(during->second);
    during_write_.erase(during);
    action(*this);
  }
  // Compares the file with the state noted before the watch and the action ran: with version 3
  // noted, a store that makes it 4 gives false, and so does a file that vanished or appeared
  // meanwhile.
  const auto still_there = [&] {
    return Exists(path) == existed && (!existed || versions_[path] == version);
  };
  bool may = false;
  try {
    may = watch.MayReplace();
  } catch (const PlatformError&) {
    if (!still_there()) return false;  // theirs is taken in
    throw;
  }
  if (!may || !still_there()) return false;
  Store(path, pieces);
  watch.Replaced(true);
  return true;
}

void MemoryFileSystem::StartReplace(const std::string& path) {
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
}

void MemoryFileSystem::Store(const std::string& path, const BytePieces& pieces) {
  // Joined in full before the assignment, so that pieces which view the old contents can still be
  // read while they are copied.
  std::string bytes;
  for (const std::string_view piece : pieces) bytes += piece;
  files_[path] = std::move(bytes);
  // Both numbers move together, so a store made here does not count as a change.
  seen_[path] = ++versions_[path];
  if (auto later = after_replace_.find(path); later != after_replace_.end()) {
    const auto action = std::move(later->second);
    after_replace_.erase(later);
    action(*this);
  }
}

std::string MemoryFileSystem::KeepElsewhere(const std::string& path, const BytePieces& pieces) {
  std::string beside = path + ".vemo-unsaved";
  // Going through ReplaceFile means that this copy uses up a set failure too, and then throws
  // instead of giving a path.
  ReplaceFile(beside, pieces);
  return beside;
}

bool MemoryFileSystem::ChangedOnDisk(const std::string& path) {
  const auto seen = seen_.find(path);
  // A file that is gone, or that was never read or stored here, counts as unchanged.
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
  // One flag serves all paths, so asking for a guard on a second path throws too until the first
  // guard is destroyed.
  if (guarded_) throw std::logic_error("the write guard of " + path + " taken twice");
  return std::make_unique<MemoryGuard>(guarded_);
}

}  // namespace vemo
