/*
 * Reads an already open file through a duplicated descriptor and holds errors back instead of
 * throwing them. Read gives 0 alike at the file's end, after a failed read and past the size
 * limit, so Settle has to follow before an end is believed. The offset, read count and errno are
 * plain members, so Read and Settle must not overlap.
 */
#include "platform/posix/files/replaced_file_reader.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/core/errors.h"
#include "platform/posix/file_paths.h"
#include "platform/posix/files/posix_file_system.h"
#include "platform/posix/system_call.h"

namespace vemo {

std::unique_ptr<ReplacedFileReader> ReplacedFileReader::Open(int fd, off_t size,
                                                             const std::string& path,
                                                             const FaultHook& fault) {
  const auto copied = SystemCall(fault, "dup", [fd] { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); });
  if (!copied.ok()) return nullptr;
  try {
    return std::make_unique<ReplacedFileReader>(copied.value(), size, "cannot read " + Where(path),
                                                fault);
  } catch (...) {
    ::close(copied.value());
    // No reader owns the duplicate yet, so it would leak if building the text or the object threw.
    throw;
  }
}

ReplacedFileReader::ReplacedFileReader(int fd, off_t size, std::string failure_text,
                                       const FaultHook& fault)
    : fd_(fd),
      size_(static_cast<std::size_t>(size)),
      failure_text_(std::move(failure_text)),
      fault_(fault) {}

// Closed where it is let go, on either thread: the hook is not asked.
ReplacedFileReader::~ReplacedFileReader() { ::close(fd_); }

std::size_t ReplacedFileReader::Read(char* into, std::size_t room) {
  // An offset equal to the limit still reads, so a longer file shows at least one byte too many.
  if (failed_ != 0 || at_ > PosixFileSystem::kMaxDataFileBytes) return 0;
  ++reads_;
  const auto read = SystemCall([&] { return ::pread(fd_, into, room, at_); }, OnInterrupt::kRetry);
  if (!read.ok()) {
    failed_ = read.error();
    return 0;
  }
  at_ += read.value();
  return static_cast<std::size_t>(read.value());
}

void ReplacedFileReader::Settle() {
  // The count is zeroed first, so a later Settle asks the hook only about newer reads.
  const int reads = std::exchange(reads_, 0);
  for (int n = 0; n < reads; ++n)
    if (const int err = FaultOf(fault_, "read")) ThrowFileError(err, failure_text_);
  if (failed_ != 0) ThrowFileError(failed_, failure_text_);
}

}  // namespace vemo
