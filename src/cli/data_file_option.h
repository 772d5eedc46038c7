// The data file named on the command line or in VEMO_FILE: where it lives,
// and whether that place exists.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/file_paths.h"  // DirectoryOf

namespace vemo {

// Why the program cannot keep its entries at path, when its directory is
// missing or is no directory; nothing otherwise (a missing file is created).
std::optional<std::string> DataDirectoryProblem(const std::string& path);

}  // namespace vemo
