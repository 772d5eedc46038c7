// The save of a file with one name: a temporary file beside it
// (.vemo-save-XXXXXX), given the old file's owner, group, attributes and
// mode, written, fsync'd and renamed over it, so that a failure at any
// point leaves either the old file or the new one, never a cut one.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/files/attribute_copy.h"

namespace vemo {

// What the caller of a replace is told on the way; each may be empty.
struct RenameSteps {
  // Runs once the pieces are written, before the fsync, with the
  // temporary file's descriptor.
  std::function<void(int temp_fd)> written;
  // Given, it runs right before the rename: whether the rename may go
  // ahead. Then the name is checked to hold the old file still (the same
  // file, size and time of change), or still none; else no rename either.
  std::function<bool()> may_rename;
  // Given, it runs right after the rename with the status of the file
  // written, taken once its bytes were written and before anything read
  // them back; not when that status could not be had.
  std::function<void(const struct stat& written)> renamed;
};

enum class Renamed {
  kDone,
  kKeepsInPlace,  // a new file could not get all the old one had
  kRefused,       // the name holds another file now, or may_rename said no
};
using RenameResult = SystemCallResult<Renamed>;

// Replaces name in dir_fd with the pieces, written one after another. old_fd and old are the file
// there now, or -1 and nullptr when there is none (it gets the usual mode of a new file). Nothing
// is changed unless it is kDone, and no temporary file is left either way, also when a step
// throws.
RenameResult ReplaceByRename(int dir_fd, const std::string& name, int old_fd,
                             const struct stat* old, const std::vector<std::string_view>& pieces,
                             const FaultHook& fault, const RenameSteps& steps = {});

}  // namespace vemo
