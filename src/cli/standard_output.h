// The one way the program writes its answers (--help, --version) to stdout:
// a write that fails is an error, as in the standard tools.
#pragma once

#include <string_view>

namespace vemo {

// Writes `text` to stdout, flushes and closes it. On a write error (a full
// disk, a closed pipe, a closed descriptor) reports it on stderr and returns
// false. Nothing may be written to stdout afterwards.
bool WriteStandardOutputAndClose(std::string_view text);

}  // namespace vemo
