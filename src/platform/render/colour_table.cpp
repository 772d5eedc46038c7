/*
 * Looks up PC colours as VGA values or ANSI indexes, picks a colour mode from what the terminal
 * reports, and reduces an attribute to reverse and bold by comparing the brightness of its two
 * colours.
 */
#include "platform/render/colour_table.h"

#include <array>
#include <string_view>

#include "platform/core/attribute.h"

namespace vemo {
namespace {

constexpr std::array<Rgb, 16> kVga = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

// PC bit order is (intensity, red, green, blue); ANSI's is (bright, blue,
// green, red).
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

// Perceived brightness, enough to tell ink from paper.
int Luma(int pc_colour) {
  const Rgb c = VgaRgb(pc_colour);
  // The weights add up to 1000, so the sum stays within 255000 and needs no division: it is only
  // compared.
  return 299 * c.r + 587 * c.g + 114 * c.b;
}

}  // namespace

Rgb VgaRgb(int pc_colour) { return kVga[static_cast<std::size_t>(pc_colour & 15)]; }

int AnsiIndex(int pc_colour) {
  // Only the low three bits are reordered; intensity stays bit 3. PC 12 gives 1 + 8 = 9.
  return kAnsiOfPc[static_cast<std::size_t>(pc_colour & 7)] + (pc_colour & 8);
}

ColourMode ChooseColourMode(const char* no_color, const char* colorterm, int terminal_colours) {
  if (no_color != nullptr && *no_color != '\0') return ColourMode::kMonochrome;
  // Comes before COLORTERM, so truecolor cannot lift a terminal with fewer than 8 colours out of
  // monochrome.
  if (terminal_colours < 8) return ColourMode::kMonochrome;
  const std::string_view ct = colorterm ? colorterm : "";
  if (ct == "truecolor" || ct == "24bit") return ColourMode::kTrueColour;
  return terminal_colours >= 16 ? ColourMode::kSixteen : ColourMode::kEight;
}

MonoLook MonoLookOf(std::uint8_t attr) {
  const int fg = Foreground(attr);
  const int bg = Background(attr);
  MonoLook look;
  // Equal brightness is not reversed.
  look.reverse = Luma(bg) > Luma(fg);
  look.bold = !look.reverse && fg >= 8;
  return look;
}

}  // namespace vemo
