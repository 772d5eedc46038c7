// The PC text attribute byte: foreground in bits 0-3, background in bits 4-6,
// blink in bit 7. A foreground of 16 to 31 means colour (fg - 16), blinking.
#pragma once

#include <cstdint>

namespace vemo {

// The colour rule in the 16-bit arithmetic that the window library's ColorAttr
// also uses; cells take the low byte.
constexpr std::int16_t AttributeWord(int fg, int bg) {
  int a = fg + 16 * bg;
  if (fg > 15) a += 112;
  return static_cast<std::int16_t>(a);
}

constexpr std::uint8_t AttributeByte(int fg, int bg) {
  return static_cast<std::uint8_t>(AttributeWord(fg, bg) & 0xFF);
}

constexpr int Foreground(std::uint8_t attr) { return attr & 0x0F; }
constexpr int Background(std::uint8_t attr) { return (attr >> 4) & 0x07; }
constexpr bool Blinks(std::uint8_t attr) { return (attr & 0x80) != 0; }

}  // namespace vemo
