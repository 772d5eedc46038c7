// A mouse report from the terminal, in the SGR form (mode 1006):
// CSI < b ; x ; y M for a press, the same ending in m for a release.
//
// The button number b holds the button in its low two bits, Shift, Alt and
// Ctrl in bits 2 to 4, motion in bit 5 and the wheel in bit 6 (64 up,
// 65 down). Columns and rows come 1-based in terminal cells; the terminal
// backend turns them into cells of the 80 x 25 screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vemo {

struct ScreenLayout;

struct MouseReport {
  enum class Action : std::uint8_t { kPress, kRelease, kMotion, kWheelUp, kWheelDown, kOther };
  Action action = Action::kOther;
  int button = 0;  // 1 to 3 for a press, release or drag; 0 otherwise
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  int row = 0;
  int col = 0;
  friend bool operator==(const MouseReport&, const MouseReport&) = default;
};

// The report in the parameters of CSI < params final, final 'M' or 'm';
// nothing when they are not a mouse report.
std::optional<MouseReport> ParseSgrMouse(std::string_view params, char final_byte);

// The report in the three bytes after CSI M of the older form (mode 1000
// alone), which terminals without SGR reports send: each byte is 32 more
// than its number, and a release does not name its button.
MouseReport ParseLegacyMouse(std::string_view bytes);

// Moves the report's terminal cell to the cell of the screen that the
// layout shows there; false when no screen cell is there.
bool ToScreenCell(const ScreenLayout& layout, MouseReport& report);

}  // namespace vemo
