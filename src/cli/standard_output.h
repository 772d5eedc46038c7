// The one way the program writes its answers (--help, --version) to stdout:
// a write that fails is an error, as in the standard tools.
#pragma once

#include <string_view>

namespace vemo {

// Writes `text` to stdout, flushes and closes it. On a write error (a full
// disk, a closed pipe, a closed descriptor) reports it on stderr and returns
// false. Nothing may be written to stdout afterwards.
bool WriteStandardOutputAndClose(std::string_view text);

// The same for an answer written a piece at a time (vemo --list): after a
// failure the pieces that follow are not written, and Close reports it.
class StandardOutput {
 public:
  void Write(std::string_view piece);
  // Flushes and closes stdout; false, with a report, when a write failed.
  bool Close();

 private:
  int error_ = 0;  // the first failure's errno
};

}  // namespace vemo
