#include "platform/headless/scripted_list_watch.h"

namespace vemo {

bool ScriptedListWatch::TakeActivity() {
  if (pending_ == 0) return false;
  pending_ = 0;
  ++taken_;
  return true;
}

}  // namespace vemo
