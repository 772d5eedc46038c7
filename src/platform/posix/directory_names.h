// The names a directory holds, for the scans beside the data file (the
// copies an interrupted save left, the stale temporaries).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/posix/fault_hook.h"

namespace vemo {

// Every name in the directory dir_fd but "." and "..". Read through a
// descriptor of its own (dir_fd may be a bare O_PATH one), opened
// close-on-exec and read straight from the kernel, each step through the
// fault hook: "openat", "getdents64", "close". Nothing when the directory
// cannot be read: a listing cut short is no listing.
std::optional<std::vector<std::string>> NamesInDirectory(int dir_fd, const FaultHook& fault);

}  // namespace vemo
