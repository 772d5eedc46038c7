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

// Eight-colour terminals often have only 64 pairs, pair 0 included, for 64
// combinations: light grey on black, the classic default, becomes pair 0.
int EightColourPairFor(int fg, int bg) { return ((AnsiIndex(fg) & 7) ^ 7) + 8 * AnsiIndex(bg); }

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
  if (mode_ != ColourMode::kEight && COLOR_PAIRS <= PairFor(15, 7)) mode_ = ColourMode::kEight;
  if (mode_ == ColourMode::kSixteen && COLORS < 16) mode_ = ColourMode::kEight;
  if (mode_ == ColourMode::kEight) {
    StartEightColours();
    return;
  }
  // Pair 0 stays the terminal's own colours: the margins around a centred
  // screen and the size notice use it.
  use_default_colors();
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 16; ++fg) {
      const bool rgb = mode_ == ColourMode::kTrueColour;
      if (init_extended_pair(PairFor(fg, bg), rgb ? RgbValue(fg) : AnsiIndex(fg),
                             rgb ? RgbValue(bg) : AnsiIndex(bg)) != OK) {
        mode_ = ColourMode::kMonochrome;
        return;
      }
    }
  }
}

void CellPainter::StartEightColours() {
  if (COLOR_PAIRS < 64 || assume_default_colors(COLOR_WHITE, COLOR_BLACK) != OK) {
    mode_ = ColourMode::kMonochrome;
    return;
  }
  for (int bg = 0; bg < 8; ++bg) {
    for (int fg = 0; fg < 8; ++fg) {
      const int pair = EightColourPairFor(fg, bg);
      if (pair != 0 && init_pair(static_cast<short>(pair), static_cast<short>(AnsiIndex(fg)),
                                 static_cast<short>(AnsiIndex(bg))) != OK) {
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
    const int bg = Background(cell.attr);
    if (mode_ == ColourMode::kEight) {
      pair = EightColourPairFor(fg, bg);
      if (fg >= 8) attrs |= A_BOLD;
    } else {
      pair = PairFor(fg, bg);
    }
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
  const chtype ch = glyph.line_drawing
                        ? NCURSES_ACS(glyph.line_drawing)
                        : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
  mvaddch(line, column, ch | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
}

}  // namespace vemo
