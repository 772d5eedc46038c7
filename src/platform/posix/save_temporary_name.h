// The name of a save's temporary file, known to the save that makes it and
// to the instance lock, whose holder removes the ones killed saves left.
#pragma once

#include <string_view>

namespace vemo {

// A save's temporary file is this prefix and six letters or digits.
inline constexpr std::string_view kSaveTemporaryPrefix = ".vemo-save-";

}  // namespace vemo
