// Text in windows: a line centred across the current window in its
// attribute, and the attribute rule for a foreground and background colour.
#pragma once

#include <cstdint>
#include <string_view>

namespace vemo {

class WindowStack;

// Writes text centred between the current window's left column and its left
// column plus its width, at row TopRow + rowOffset, in the window's Attr.
void WPrint(WindowStack& windows, int rowOffset, std::string_view text);

// fg + 16 * bg, plus 112 when fg is above 15 (a blinking foreground), in
// 16-bit arithmetic.
std::int16_t ColorAttr(int fg, int bg);

}  // namespace vemo
