// The data file named on the command line or in VEMO_FILE: where it lives,
// and whether that place exists.
#pragma once

#include <optional>
#include <string>

#include "platform/posix/fault_hook.h"
#include "platform/posix/file_paths.h"  // DirectoryOf

namespace vemo {

// Why the program cannot keep its entries at path, when its directory is
// missing or is no directory; nothing otherwise (a missing file is created,
// and any other failure to look is the load's and the save's to report).
// The look goes through the fault hook as "stat".
std::optional<std::string> DataDirectoryProblem(const std::string& path,
                                                const FaultHook& fault = {});

}  // namespace vemo
