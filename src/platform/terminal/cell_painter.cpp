#include "platform/terminal/cell_painter.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include "platform/attribute.h"
#include "platform/cp437.h"
#include "platform/narrow_glyphs.h"

namespace vemo {
namespace {

// One pair per (foreground, background); background has only eight values.
int PairFor(int fg, int bg) { return 1 + fg + 16 * bg; }

// The direct-colour terminfo entries send a colour value below 8 as a
// palette index, which would give the theme's black instead of black. Black
// goes as #000100, which no eye tells from #000000.
int RgbValue(int pc_colour) {
  const Rgb c = VgaRgb(pc_colour);
  const int value = (c.r << 16) | (c.g << 8) | c.b;
  return value < 8 ? 0x000100 : value;
}

}  // namespace

void CellPainter::Start(ColourMode mode, bool utf8) {
  utf8_ = utf8;
  mode_ = mode;
  if (mode_ == ColourMode::kMonochrome) return;
  // Monochrome terminals fail pair allocation; fall back rather than crash.
  if (!has_colors() || start_color() != OK) {
    mode_ = ColourMode::kMonochrome;
    return;
  }
  if (mode_ == ColourMode::kSixteen && COLORS < 16) mode_ = ColourMode::kEight;
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      int f = AnsiIndex(fg);
      int b = AnsiIndex(bg);
      if (mode_ == ColourMode::kTrueColour) {
        f = RgbValue(fg);
        b = RgbValue(bg);
      } else if (mode_ == ColourMode::kEight) {
        f &= 7;
      }
      if (init_extended_pair(PairFor(fg, bg), f, b) != OK) {
        mode_ = ColourMode::kMonochrome;
        return;
      }
    }
  }
}

void CellPainter::Put(int line, int column, Cell cell) const {
  attr_t attrs = A_NORMAL;
  int pair = 0;
  const int fg = Foreground(cell.attr);
  if (mode_ == ColourMode::kMonochrome) {
    const MonoLook look = MonoLookOf(cell.attr);
    if (look.reverse) attrs |= A_REVERSE;
    if (look.bold) attrs |= A_BOLD;
  } else {
    pair = PairFor(fg, Background(cell.attr));
    if (mode_ == ColourMode::kEight && fg >= 8) attrs |= A_BOLD;
  }
  if (Blinks(cell.attr)) attrs |= A_BLINK;
  if (utf8_) {
    const wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, static_cast<short>(pair), nullptr);
    mvadd_wch(line, column, &cc);
    return;
  }
  const NarrowGlyph glyph = NarrowGlyphOf(cell.ch);
  const chtype ch = glyph.line_drawing ? NCURSES_ACS(glyph.line_drawing)
                                       : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
  mvaddch(line, column, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

}  // namespace vemo
