#include "platform/headless/scripted_list_watch.h"

namespace vemo {

// A stopped watch sees nothing, as the kernel's sees nothing once its
// watches are gone.
void ScriptedListWatch::Touch() {
  if (suspended_) return;
  ++pending_;
  if (terminal_) terminal_->MakeWatchedReadable();
}

bool ScriptedListWatch::TakeActivity() {
  ++looks_;
  if (pending_ == 0) return false;
  pending_ = 0;
  ++taken_;
  return true;
}

}  // namespace vemo
