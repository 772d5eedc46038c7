// The PC text palette and how its sixteen colours reach a terminal.
//
// Pure tables shared by the terminal backend and the tests. The attribute
// byte numbers colours in PC order (1 blue, 4 red); ANSI terminals number
// them with red and blue swapped, so every colour goes through AnsiIndex().
// Which rendering a terminal gets depends on what it says about itself.
#pragma once

#include <cstdint>

namespace vemo {

struct Rgb {
  std::uint8_t r, g, b;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The VGA text palette in PC order: brown is 6, light grey 7, dark grey 8.
Rgb VgaRgb(int pc_colour);

// The ANSI colour index (0-15) of a PC colour (0-15).
int AnsiIndex(int pc_colour);

enum class ColourMode : std::uint8_t {
  kMonochrome,  // reverse and bold only
  kEight,       // eight ANSI colours; bright foregrounds as bold
  kSixteen,     // the sixteen ANSI colours (16- and 256-colour terminals)
  kTrueColour,  // the exact VGA values
};

// no_color and colorterm are the NO_COLOR and COLORTERM variables (null
// when unset); terminal_colours is what the terminal description offers
// (0 when it has no colour at all).
ColourMode ChooseColourMode(const char* no_color, const char* colorterm, int terminal_colours);

// How a cell looks on a monochrome terminal: the brighter of foreground and
// background is the ink, so dark text on a light window shows reversed.
struct MonoLook {
  bool reverse = false;
  bool bold = false;
  friend bool operator==(const MonoLook&, const MonoLook&) = default;
};
MonoLook MonoLookOf(std::uint8_t attr);

}  // namespace vemo
