#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/file_system.h"

namespace vemo {

// Files in memory, keyed by name, with failures on request. Put is a write
// by another program: after a read or replace here, it is a change on disk.
class MemoryFileSystem final : public FileSystem {
 public:
  std::string ReadFile(const std::string& path) override;
  // ReadFile's bytes, given in pieces of changing sizes (1, 7, 2, 64, 3,
  // 4096 bytes...), so that the code reading them meets a piece's end
  // anywhere in a line or its end.
  std::unique_ptr<FileReader> OpenFile(const std::string& path) override;
  using FileSystem::ReplaceFile;
  void ReplaceFile(const std::string& path, const BytePieces& pieces) override;
  // A replace like ReplaceFile, with its failures, that another program's
  // write meanwhile (DuringNextWrite) keeps from replacing the file.
  bool ReplaceFileWatched(const std::string& path, const BytePieces& pieces,
                          ReplaceWatch& watch) override;
  bool ChangedOnDisk(const std::string& path) override;
  // Beside the data file only: a replace like any other, which can fail.
  using FileSystem::KeepElsewhere;
  std::string KeepElsewhere(const std::string& path, const BytePieces& pieces) override;
  // One guard at a time: a second one while the first is held is a fault
  // of the program (it would wait for itself), and throws.
  std::unique_ptr<WriteGuard> GuardWrites(const std::string& path) override;
  // Replaces made while no guard was held.
  int unguarded_replaces() const { return unguarded_replaces_; }

  void Put(const std::string& path, std::string bytes) {
    files_[path] = std::move(bytes);
    ++versions_[path];
  }
  // What another program does to the files right after this program's next
  // read of path, while this one runs on (Put new bytes, Remove it).
  void AfterNextRead(const std::string& path, std::function<void(MemoryFileSystem&)> action) {
    after_read_[path] = std::move(action);
  }
  // The same right after this program's next replace of path.
  void AfterNextReplace(const std::string& path, std::function<void(MemoryFileSystem&)> action) {
    after_replace_[path] = std::move(action);
  }
  // The same while the disk takes this program's next watched replace of
  // path: after the bytes are written, before the file is replaced.
  void DuringNextWrite(const std::string& path, std::function<void(MemoryFileSystem&)> action) {
    during_write_[path] = std::move(action);
  }
  bool Exists(const std::string& path) const { return files_.count(path) != 0; }
  const std::string& Get(const std::string& path) const { return files_.at(path); }
  void Remove(const std::string& path) { files_.erase(path); }

  // The next `times` reads (or replaces) fail with this errno. The failure
  // becomes the same numbered error as from the real files, lasting or not,
  // through the one errno mapping.
  void FailReads(int err, int times = 1) {
    read_failures_.assign(static_cast<std::size_t>(times), err);
  }
  // The next file opened to be read in pieces, or given to a watched
  // replace to be looked at, fails with this errno once `after` of its
  // bytes have been read.
  void FailReadPartWay(int err, std::size_t after) { part_way_failure_ = {err, after}; }
  void FailReplaces(int err, int times = 1) {
    replace_failures_.assign(static_cast<std::size_t>(times), err);
  }
  // The next `times` replaces run out of memory: they throw std::bad_alloc,
  // as the allocation of the bytes or a copy of them would.
  void RunOutOfMemoryInReplaces(int times = 1) { out_of_memory_replaces_ = times; }

  int reads() const { return reads_; }
  int replaces() const { return replaces_; }
  int watched_replaces() const { return watched_replaces_; }

 private:
  // A replace's count and its failures on request; then the new bytes.
  void StartReplace(const std::string& path);
  void Store(const std::string& path, const BytePieces& pieces);

  std::map<std::string, std::string> files_;
  std::map<std::string, int> versions_;  // writes of each file, by anyone
  std::map<std::string, int> seen_;      // the version this program last read or wrote
  std::map<std::string, std::function<void(MemoryFileSystem&)>> after_read_;
  std::map<std::string, std::function<void(MemoryFileSystem&)>> after_replace_;
  std::map<std::string, std::function<void(MemoryFileSystem&)>> during_write_;
  std::deque<int> read_failures_;
  std::deque<int> replace_failures_;
  struct PartWay {
    int err = 0;
    std::size_t after = 0;
  } part_way_failure_;
  int out_of_memory_replaces_ = 0;
  int reads_ = 0;
  int replaces_ = 0;
  int watched_replaces_ = 0;
  int unguarded_replaces_ = 0;
  bool guarded_ = false;
};

}  // namespace vemo
