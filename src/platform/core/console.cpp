/*
 * Console writes straight into the caller's grid. Locate stores any position unchecked, and
 * PrintLine does the clipping as it lays the text down.
 */
#include "platform/core/console.h"

#include "platform/core/attribute.h"

namespace vemo {

std::uint8_t Console::Attr() const { return AttributeByte(fg_, bg_); }

void Console::Clear() {
  grid_.Fill(Cell{32, Attr()});
  row_ = 1;
  col_ = 1;
}

void Console::SetColors(int fg, int bg) {
  fg_ = fg;
  bg_ = bg;
}

void Console::Locate(int row, int col) {
  row_ = row;
  col_ = col;
}

void Console::PrintLine(std::string_view text) {
  const std::uint8_t attr = Attr();
  if (row_ >= 1 && row_ <= CellGrid::kRows) {
    int col = col_;
    for (char c : text) {
      if (col > CellGrid::kCols) break;
      // Columns left of 1 are skipped but still counted: text located at column -1 shows from its
      // third character.
      if (col >= 1) grid_.At(row_, col) = Cell{static_cast<std::uint8_t>(c), attr};
      ++col;
    }
  }
  col_ = 1;
  if (row_ < CellGrid::kRows) ++row_;
}

}  // namespace vemo
