// QSAVE: a rectangle of cells into a buffer as cell words, row by row.
#include "winlib/cell_primitives.h"
#include "winlib/clip.h"

namespace vemo {

// Every cell of the rectangle keeps its place in the buffer layout (rows x
// cols words from `element`), but only cells on the screen whose element
// lies inside the buffer are copied; the other elements stay as they were.
void QSAVE(const CellGrid& grid, int row, int col, int rows, int cols,
           std::span<std::uint16_t> buffer, int element) {
  const clip::Range r = clip::Rows(row, rows);
  const clip::Range c = clip::Cols(col, cols);
  if (r.empty() || c.empty()) return;
  const auto size = static_cast<std::int64_t>(buffer.size());
  for (int y = r.first; y <= r.last; ++y) {
    const std::int64_t first = clip::ElementOf(element, row, col, cols, y, c.first);
    const clip::Range in = clip::InBuffer(c, first, size);
    for (int x = in.first; x <= in.last; ++x) {
      buffer[static_cast<std::size_t>(first + (x - c.first))] = grid.At(y, x).Word();
    }
  }
}

}  // namespace vemo
