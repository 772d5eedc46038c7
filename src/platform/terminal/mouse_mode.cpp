#include "platform/terminal/mouse_mode.h"

#include <string_view>

namespace vemo {

bool WantMouseReports(const char* vemo_mouse, bool has_kmous, bool has_xm) {
  if (vemo_mouse != nullptr && std::string_view(vemo_mouse) == "0") return false;
  return has_kmous || has_xm;
}

}  // namespace vemo
