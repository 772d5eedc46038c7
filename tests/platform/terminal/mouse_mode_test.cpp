// Whether mouse reports go on, from the environment and the terminal's
// description.
#include "platform/terminal/mouse_mode.h"

#include <gtest/gtest.h>

namespace vemo {
namespace {

struct Case {
  const char* what;
  MouseWish wish;
  bool reports;
};

TEST(MouseMode, OnWhereTheDescriptionShowsAMouseAndScreenDoesNotHoldEscape) {
  const Case cases[] = {
      {"xterm: kmous", {.term = "xterm", .has_kmous = true}, true},
      {"an XM string alone", {.term = "xterm-kitty", .has_xm = true}, true},
      {"no mouse in the description", {.term = "vt100"}, false},
      {"VEMO_MOUSE=0", {.vemo_mouse = "0", .term = "xterm", .has_kmous = true}, false},
      {"VEMO_MOUSE=yes counts for nothing", {.vemo_mouse = "yes", .term = "vt100"}, false},
      // GNU screen holds a lone Escape back while mouse reports are on.
      {"GNU screen", {.sty = "123.pts-0.host", .term = "screen", .has_kmous = true}, false},
      {"GNU screen, 256 colours",
       {.sty = "123.pts-0.host", .term = "screen-256color", .has_kmous = true},
       false},
      {"VEMO_MOUSE=1 in GNU screen",
       {.vemo_mouse = "1", .sty = "1.s", .term = "screen", .has_kmous = true},
       true},
      {"VEMO_MOUSE=1 without a mouse in the description",
       {.vemo_mouse = "1", .term = "vt100"},
       true},
      // tmux, also with TERM=screen, passes Escape on at once.
      {"tmux with TERM=screen", {.term = "screen", .has_kmous = true}, true},
      {"tmux inside GNU screen", {.sty = "1.s", .term = "tmux-256color", .has_kmous = true}, true},
      {"an empty STY", {.sty = "", .term = "screen", .has_kmous = true}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WantMouseReports(c.wish), c.reports) << c.what;
  }
}

}  // namespace
}  // namespace vemo
