// Path pieces and the words that name a file in a report.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/fault_hook.h"

namespace vemo {

std::string DirectoryOf(const std::string& path);
std::string BaseOf(const std::string& path);

// "VEMO.DAT in /home/ann/tasks": the file and the absolute directory, for
// reports a user can act on. The words only: its look-up is made directly,
// and a directory it cannot resolve is named as given.
std::string Where(const std::string& path);

// The absolute path the kernel gives an open descriptor: where the file or
// directory really is, every link resolved by the kernel itself. Nothing
// when the system cannot say (no /proc, or the file is deleted). Read
// through the fault hook as "readlink".
std::optional<std::string> PathOfDescriptor(int fd, const FaultHook& fault = {});

// The path with every link resolved, through the fault hook as "realpath";
// nothing when the path or a part of it cannot be resolved.
std::optional<std::string> RealPath(const std::string& path, const FaultHook& fault = {});

// The name of a user, or the number when the system has no name for it.
std::string UserName(unsigned uid);

}  // namespace vemo
