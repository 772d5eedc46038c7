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

#include "platform/keys/key_event.h"

namespace vemo {

// The report in the parameters of CSI < params final, final 'M' or 'm';
// nothing when they are not a mouse report.
std::optional<MouseReport> ParseSgrMouse(std::string_view params, char final_byte);

// The report in the three bytes after CSI M of the older form (mode 1000
// alone), which terminals without SGR reports send: each byte is 32 more
// than its number, and a release does not name its button.
MouseReport ParseLegacyMouse(std::string_view bytes);

}  // namespace vemo
