// The steps of a rename (atomic_replace.h) for a replace with a watch
// (FileSystem::ReplaceFileWatched): the file to be replaced and the new one
// shown to the watch once the new bytes are written, the watch's last word
// before the rename, and the new file's status kept after it. And the steps
// of a plain replace, whose caller is told only that the bytes are written.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string>

#include "platform/core/file_system.h"
#include "platform/posix/fault_hook.h"
#include "platform/posix/files/atomic_replace.h"

namespace vemo {

// What a watched rename keeps for its caller; it must outlive the steps.
struct WatchedRename {
  // No descriptor of its own could be had for the old file, so it could
  // not be looked at meanwhile: it is not replaced unseen.
  bool no_look = false;
  // The new file's status, taken once its bytes were written and before
  // they were read back; kept once the rename is made.
  std::optional<struct stat> written;
};

// old_fd and old are the file to be replaced (-1 and nullptr for none);
// target names it in reports.
RenameSteps WatchedSteps(ReplaceWatch& watch, int old_fd, const struct stat* old,
                         const std::string& target, const FaultHook& fault, WatchedRename& kept);
RenameSteps PlainSteps(const std::function<void()>& written);

}  // namespace vemo
