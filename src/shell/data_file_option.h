// The data file named on the command line or in VEMO_FILE: where it lives,
// whether that place exists, and the reports about it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/file_paths.h"  // DirectoryOf

namespace vemo {

// Why the program cannot keep its entries at path, when its directory is
// missing or is no directory; nothing otherwise (a missing file is created).
std::optional<std::string> DataDirectoryProblem(const std::string& path);

// "VEMO.DAT in /home/ann/tasks": the file's name and its absolute directory.
std::string FileAndDirectory(const std::string& path);

// The one way these reports reach stderr: "vemo: message".
void ReportProblem(std::string_view message);

}  // namespace vemo
