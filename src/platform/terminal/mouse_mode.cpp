#include "platform/terminal/mouse_mode.h"

#include <string_view>

namespace vemo {

namespace {

// GNU screen names its windows' sessions in STY and sets a TERM of its own
// family; a tmux started inside screen inherits STY but sets its own TERM
// only when told to, so both are asked.
bool InGnuScreen(const char* sty, const char* term) {
  return sty != nullptr && *sty != '\0' && term != nullptr &&
         std::string_view(term).starts_with("screen");
}

}  // namespace

bool WantMouseReports(const MouseWish& wish) {
  if (wish.vemo_mouse != nullptr) {
    std::string_view setting(wish.vemo_mouse);
    if (setting == "0") return false;
    if (setting == "1") return true;
  }
  if (InGnuScreen(wish.sty, wish.term)) return false;
  return wish.has_kmous || wish.has_xm;
}

}  // namespace vemo
