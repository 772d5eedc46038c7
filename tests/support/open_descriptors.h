// The descriptors the test process has open, so that a failure path can be
// seen to leave none behind.
#pragma once

#include <filesystem>

namespace vemo {

inline int OpenDescriptors() {
  int count = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    (void)entry;
    ++count;
  }
  return count;
}

}  // namespace vemo
