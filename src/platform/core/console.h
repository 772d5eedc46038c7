// Ordinary console output on the cell grid: a cursor, the console colours,
// clear, locate and print-with-line-end.
//
// Printing stores bytes as characters: a control code in a text shows as its
// glyph and never moves the cursor. A text that runs past column 80 is cut
// there (no wrap, no scroll); a line end on row 25 keeps the cursor on row 25.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/core/cell_grid.h"

namespace vemo {

class Console {
 public:
  explicit Console(CellGrid& grid) : grid_(grid) {}

  // Every cell of all 25 rows becomes a blank in the console colours; the
  // cursor goes home.
  void Clear();
  void SetColors(int fg, int bg);
  void Locate(int row, int col);
  // The text from the cursor on, in the console colours, then a line end.
  void PrintLine(std::string_view text);
  // Nothing to do on a terminal: all 25 rows always belong to the program.
  void HideFunctionKeyLine() {}

  int fg() const { return fg_; }
  int bg() const { return bg_; }
  int row() const { return row_; }
  int col() const { return col_; }
  std::uint8_t Attr() const;

 private:
  CellGrid& grid_;
  int row_ = 1;
  int col_ = 1;
  int fg_ = 7;
  int bg_ = 0;
};

}  // namespace vemo
