// The data file's watch for tests: a test (or a scripted action on the
// terminal's clock) says when another program touched the file.
#pragma once

#include "platform/core/list_watch.h"

namespace vemo {

class ScriptedListWatch final : public ListWatch {
 public:
  int descriptor() const override { return -1; }
  bool TakeActivity() override;

  // Another program wrote, replaced or removed the file just now.
  void Touch() { ++pending_; }
  int taken() const { return taken_; }

 private:
  int pending_ = 0;
  int taken_ = 0;
};

}  // namespace vemo
