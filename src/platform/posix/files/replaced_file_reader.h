// The file a save is about to replace, read on a thread of its own while the
// disk takes the new bytes (FileSystem::ReplaceFileWatched).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/file_system.h"
#include "platform/posix/fault_hook.h"

namespace vemo {

// Reads through a descriptor of its own, duplicated from the save's one on
// the thread that makes it, from the file's start with positioned reads, so
// that the save's own use of its descriptor is not disturbed. Its reads
// call the system directly and keep what they need to themselves: the
// fault hook, which is no thread's but the saving one's, is asked about
// each of them ("read", one call each, in order) at Settle, on that thread,
// and the first failure it gives is thrown there as the read's own would
// have been; so is a read that failed. Reading stops past the largest file
// a list may be, as the load's reader refuses it.
class ReplacedFileReader final : public FileReader {
 public:
  // Null when the descriptor cannot be duplicated ("dup").
  static std::unique_ptr<ReplacedFileReader> Open(int fd, off_t size, const std::string& path,
                                                  const FaultHook& fault);
  ReplacedFileReader(int fd, off_t size, std::string failure_text, const FaultHook& fault);
  ~ReplacedFileReader() override;
  ReplacedFileReader(const ReplacedFileReader&) = delete;
  ReplacedFileReader& operator=(const ReplacedFileReader&) = delete;

  std::size_t size() const override { return size_; }
  std::size_t Read(char* into, std::size_t room) override;
  void Settle() override;

 private:
  const int fd_;
  const std::size_t size_;
  const std::string failure_text_;  // made on the saving thread
  const FaultHook& fault_;
  off_t at_ = 0;
  int reads_ = 0;
  int failed_ = 0;  // the errno of a read that failed
};

}  // namespace vemo
