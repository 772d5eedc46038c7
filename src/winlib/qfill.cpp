// QFILL: one character and one attribute over a rectangle.
#include "winlib/cell_primitives.h"
#include "winlib/clip.h"

namespace vemo {

// Only the part of the rectangle on the screen is filled.
void QFILL(CellGrid& grid, int row, int col, int rows, int cols, int ch, int attr) {
  const clip::Range r = clip::Rows(row, rows);
  const clip::Range c = clip::Cols(col, cols);
  if (r.empty() || c.empty()) return;
  const Cell cell{static_cast<std::uint8_t>(ch & 0xFF), static_cast<std::uint8_t>(attr & 0xFF)};
  for (int y = r.first; y <= r.last; ++y) {
    Cell* line = &grid.At(y, c.first);
    std::fill(line, line + (c.last - c.first + 1), cell);
  }
}

}  // namespace vemo
