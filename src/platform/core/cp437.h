// Code page 437: the PC character set that every cell, entry and printed
// byte is in. One table of 256 Unicode code points, shared by the terminal
// backend (to show a cell) and the key decoder (to turn typed text into the
// byte edit mode stores).
#pragma once

#include <cstdint>
#include <optional>

namespace vemo {

// The glyph for a cell's character code. 0 and 255 show as a blank.
char32_t Cp437ToUnicode(std::uint8_t code);

// The CP437 byte for a typed character, or nothing when the code page lacks
// it. Printable ASCII maps to itself; control characters are not glyphs here.
std::optional<std::uint8_t> UnicodeToCp437(char32_t cp);

}  // namespace vemo
