// Mouse reporting on the terminal: button presses, releases and the wheel
// (mode 1000) in the SGR form (mode 1006), which has no limit on the
// column and tells releases apart.
#pragma once

namespace vemo {

inline constexpr char kMouseReportsOn[] = "\x1b[?1000h\x1b[?1006h";
inline constexpr char kMouseReportsOff[] = "\x1b[?1006l\x1b[?1000l";

// What decides whether mouse reports go on: VEMO_MOUSE, STY and TERM as
// found (null when unset), and the terminal description's mouse entries.
struct MouseWish {
  const char* vemo_mouse = nullptr;
  const char* sty = nullptr;
  const char* term = nullptr;
  bool has_kmous = false;
  bool has_xm = false;
};

// Never with VEMO_MOUSE=0, always with VEMO_MOUSE=1, else when the
// terminal's description shows mouse support (a kmous key or an XM string)
// and vemo is not a window of GNU screen: while a window has mouse reports
// on, screen holds a lone Escape back until the next key comes, so Escape
// would not quit.
bool WantMouseReports(const MouseWish& wish);

}  // namespace vemo
