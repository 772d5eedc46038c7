#include "platform/render/narrow_glyphs.h"

#include <array>
#include <string_view>

namespace vemo {
namespace {

// Rows of 16 for codes 0x00-0x1F, 0x7F and 0x80-0xFF; printable ASCII
// stands for itself.
constexpr std::string_view kLow = " oo****oooo*****><|!PS_|^v><L-^v";
// One row per high digit, starting at 0x80: 0xC4 is row 4, place 4, which is '-'.
constexpr std::string_view kHigh =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--//!<>"
    "###|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

struct LineDrawing {
  std::uint8_t code;
  char letter;
};

// Single and double lines alike, the shades, the blocks and the few symbols
// the line-drawing set has.
constexpr LineDrawing kLineDrawing[] = {
    {0xB3, 'x'}, {0xB4, 'u'}, {0xB5, 'u'}, {0xB6, 'u'}, {0xB7, 'k'}, {0xB8, 'k'}, {0xB9, 'u'},
    {0xBA, 'x'}, {0xBB, 'k'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'}, {0xBF, 'k'}, {0xC0, 'm'},
    {0xC1, 'v'}, {0xC2, 'w'}, {0xC3, 't'}, {0xC4, 'q'}, {0xC5, 'n'}, {0xC6, 't'}, {0xC7, 't'},
    {0xC8, 'm'}, {0xC9, 'l'}, {0xCA, 'v'}, {0xCB, 'w'}, {0xCC, 't'}, {0xCD, 'q'}, {0xCE, 'n'},
    {0xCF, 'v'}, {0xD0, 'v'}, {0xD1, 'w'}, {0xD2, 'w'}, {0xD3, 'm'}, {0xD4, 'm'}, {0xD5, 'l'},
    {0xD6, 'l'}, {0xD7, 'n'}, {0xD8, 'n'}, {0xD9, 'j'}, {0xDA, 'l'}, {0xB0, 'h'}, {0xB1, 'a'},
    {0xB2, 'a'}, {0xDB, '0'}, {0xDC, '0'}, {0xDD, '0'}, {0xDE, '0'}, {0xDF, '0'}, {0xF8, 'f'},
    {0xF1, 'g'}, {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'}, {0xF9, '~'}, {0xFA, '~'},
    {0x04, '`'}, {0x1B, ','}, {0x1A, '+'}, {0x18, '-'}, {0x19, '.'},
};

constexpr std::array<char, 256> BuildLetters() {
  std::array<char, 256> letters{};
  // Codes not listed keep the zero they start with, which means no letter. A code listed twice
  // would take the later entry.
  for (const LineDrawing& entry : kLineDrawing) letters[entry.code] = entry.letter;
  return letters;
}
constexpr std::array<char, 256> kLetters = BuildLetters();

}  // namespace

// All 256 codes are covered: the branches split the range so that each index stays inside its
// string, with 0x7F handled alone because it lies between the two tables.
NarrowGlyph NarrowGlyphOf(std::uint8_t code) {
  char ascii;
  if (code < 0x20)
    ascii = kLow[code];
  else if (code < 0x7F)
    ascii = static_cast<char>(code);
  else if (code == 0x7F)
    ascii = '^';
  else
    ascii = kHigh[code - 0x80u];
  // Both are returned, since the encoder falls back to the ASCII one when the terminal's map lacks
  // the letter.
  return NarrowGlyph{kLetters[code], ascii};
}

}  // namespace vemo
