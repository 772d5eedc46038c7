// Mouse reporting on the terminal: button presses, releases and the wheel
// (mode 1000) in the SGR form (mode 1006), which has no limit on the
// column and tells releases apart.
#pragma once

namespace vemo {

inline constexpr char kMouseReportsOn[] = "\x1b[?1000h\x1b[?1006h";
inline constexpr char kMouseReportsOff[] = "\x1b[?1006l\x1b[?1000l";

// Whether to turn mouse reports on: never with VEMO_MOUSE=0, else when the
// terminal's description shows mouse support (a kmous key or an XM string).
bool WantMouseReports(const char* vemo_mouse, bool has_kmous, bool has_xm);

}  // namespace vemo
