// The seam every file system call goes through, so a test can make a chosen
// call fail with a chosen errno.
#pragma once

#include <functional>
#include <string_view>

namespace vemo {

// Returns an errno to fail the named call with, or 0 to run it.
using FaultHook = std::function<int(std::string_view call)>;

inline int FaultOf(const FaultHook& hook, std::string_view call) { return hook ? hook(call) : 0; }

}  // namespace vemo
