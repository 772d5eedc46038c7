// QPRINT: a text into consecutive cells in row-major order.
#include "winlib/cell_primitives.h"

namespace vemo {

// After column 80 (or any column past it) the text goes on at column 1 of
// the next row. A cell off
// the screen takes its byte but is not written, and the walk ends once it
// passes the last cell, so no argument can reach outside the grid.
void QPRINT(CellGrid& grid, int row, int col, std::string_view text, int attr) {
  const auto a = static_cast<std::uint8_t>(attr & 0xFF);
  for (char c : text) {
    if (row > CellGrid::kRows) return;
    if (CellGrid::OnScreen(row, col)) grid.At(row, col) = Cell{static_cast<std::uint8_t>(c), a};
    if (col >= CellGrid::kCols) {
      col = 1;
      ++row;
    } else {
      ++col;
    }
  }
}

}  // namespace vemo
