// The real files. Reads and replaces refuse anything that is not a regular
// file (a FIFO would block, a directory has no lines), and the replace is
// atomic: a temporary file in the same directory, written, fsync'd and
// renamed over the old one, keeping its permission bits (and owner, when
// allowed). A read-only file is not replaced. A name that is a symbolic link
// is written through to its target. Reports name the file and its
// directory.
//
// Every system call goes through one seam so a test can make a chosen call
// fail with a chosen errno.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace vemo {

class PosixFileSystem final : public FileSystem {
 public:
  // Returns an errno to fail the named call with ("open", "read", "access",
  // "write", "fsync", "rename", "fchmod", "mkstemp", "close"), or 0 to run it.
  using FaultHook = std::function<int(std::string_view call)>;

  std::string ReadFile(const std::string& path) override;
  void ReplaceFile(const std::string& path, std::string_view bytes) override;

  void SetFaultHook(FaultHook hook) { fault_ = std::move(hook); }

  // The file a write to path lands in: path itself, or the end of its chain
  // of symbolic links.
  static std::string ResolveLinks(const std::string& path);

 private:
  int Fault(std::string_view call) const { return fault_ ? fault_(call) : 0; }
  FaultHook fault_;
};

}  // namespace vemo
