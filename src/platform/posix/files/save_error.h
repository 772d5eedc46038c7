// The report of a save that fails, for the atomic save and the save in
// place alike.
#pragma once

#include <string>

namespace vemo {

// Throws the PlatformError of a save of target (a path) that failed with
// err; more is added to the report. A missing directory (removed while the
// program ran) is "path not found", never "file not found": that number
// means a missing data file to create, which a save cannot cure.
[[noreturn]] void ThrowSaveError(int err, const std::string& target, const std::string& more = {});

}  // namespace vemo
