// How a cell's code shows on a terminal whose character set is not UTF-8.
//
// Box drawing goes to the terminal's line-drawing set (named by the VT100
// letters that terminfo's acsc uses: 'l' upper left, 'q' horizontal ...), so
// frames still read as frames; double lines become single ones. Everything
// else gets a plain ASCII stand-in. Pure, so the table is tested as data.
#pragma once

#include <cstdint>

namespace vemo {

struct NarrowGlyph {
  char line_drawing;  // the VT100 line-drawing letter, or 0 for none
  char ascii;         // the printable ASCII stand-in, used when there is none
};

NarrowGlyph NarrowGlyphOf(std::uint8_t code);

}  // namespace vemo
