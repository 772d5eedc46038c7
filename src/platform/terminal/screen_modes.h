// The terminal modes this program turns on for its screen, in one list:
// Enter() sends each wanted mode's "on" bytes in this order, and leaving
// (or a crash) sends their "off" bytes in the same order.
#pragma once

#include <string>

#include "platform/terminal/keyboard_protocol.h"
#include "platform/terminal/meta_mode.h"
#include "platform/terminal/mouse_mode.h"

namespace vemo {

inline constexpr char kPasteOn[] = "\x1b[?2004h";
inline constexpr char kPasteOff[] = "\x1b[?2004l";

struct ScreenModesWanted {
  bool kitty = false;  // the terminal answered the keyboard protocol question
  bool mouse = false;  // mouse reports (WantMouseReports)
};

struct ScreenMode {
  bool wanted;
  const char* on;
  const char* off;
};

// The one list: a new mode is one more line here.
inline std::string ScreenModeBytes(const ScreenModesWanted& wanted, bool on) {
  const ScreenMode modes[] = {
      {wanted.kitty, kKittyPush, kKittyPop},
      {true, kPasteOn, kPasteOff},
      {true, kMetaSendsEscapeOn, kMetaSendsEscapeOff},
      {wanted.mouse, kMouseReportsOn, kMouseReportsOff},
  };
  std::string bytes;
  for (const ScreenMode& mode : modes)
    if (mode.wanted) bytes += on ? mode.on : mode.off;
  return bytes;
}

}  // namespace vemo
