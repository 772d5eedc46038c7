// QREST: cell words from a buffer back into a rectangle, row by row.
#include "winlib/cell_primitives.h"
#include "winlib/clip.h"

namespace vemo {

// The same walk as QSAVE: a cell off the screen, or one whose element lies
// outside the buffer, is left alone.
void QREST(CellGrid& grid, int row, int col, int rows, int cols,
           std::span<const std::uint16_t> buffer, int element) {
  const clip::Range r = clip::Rows(row, rows);
  const clip::Range c = clip::Cols(col, cols);
  if (r.empty() || c.empty()) return;
  const auto size = static_cast<std::int64_t>(buffer.size());
  for (int y = r.first; y <= r.last; ++y) {
    const std::int64_t first = clip::ElementOf(element, row, col, cols, y, c.first);
    const clip::Range in = clip::InBuffer(c, first, size);
    for (int x = in.first; x <= in.last; ++x) {
      grid.At(y, x) = Cell::FromWord(buffer[static_cast<std::size_t>(first + (x - c.first))]);
    }
  }
}

}  // namespace vemo
