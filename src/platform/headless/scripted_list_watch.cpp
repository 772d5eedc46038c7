#include "platform/headless/scripted_list_watch.h"

namespace vemo {

void ScriptedListWatch::Touch() {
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
