// Puts one cell of the grid onto ncurses' stdscr in the colours and glyphs
// this terminal can show: exact VGA colours, sixteen or eight ANSI colours,
// or reverse and bold; Unicode glyphs, or the line-drawing set and ASCII
// stand-ins where the character set is not UTF-8.
#pragma once

#include "platform/cell_grid.h"
#include "platform/colour_table.h"

namespace vemo {

class CellPainter {
 public:
  // After ncurses has started: sets up the colour pairs for the mode.
  void Start(ColourMode mode, bool utf8);
  ColourMode mode() const { return mode_; }
  // Writes the cell at (line, column) of stdscr, both 0-based.
  void Put(int line, int column, Cell cell) const;

 private:
  void StartEightColours();
  ColourMode mode_ = ColourMode::kMonochrome;
  bool utf8_ = true;
};

}  // namespace vemo
