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

// Replaces name in dir_fd with the pieces, written one after another. old_fd and old are the file
// there now, or -1 and nullptr when there is none (it gets the usual mode of a new file). Returns
// true when done, false when a new file could not get all the old one had (nothing is changed
// then), else the errno of the failure; no temporary file is left either way.
// written, when given, runs once the pieces are written, before the fsync.
KeptAll ReplaceByRename(int dir_fd, const std::string& name, int old_fd, const struct stat* old,
                        const std::vector<std::string_view>& pieces, const FaultHook& fault,
                        const std::function<void()>& written = {});

}  // namespace vemo
