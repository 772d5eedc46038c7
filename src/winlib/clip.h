// The part of a rectangle that lies on the screen, for the rectangle
// primitives. Sums are formed in 64 bits so that no argument, however far
// off the screen, overflows on the way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/core/cell_grid.h"

namespace vemo::clip {

struct Range {
  int first = 1;
  int last = 0;  // empty when last < first
  bool empty() const { return last < first; }
};

// Lines start .. start + count - 1, cut to 1 .. limit; empty for count <= 0.
inline Range Cut(int start, int count, int limit) {
  if (count <= 0) return {};
  const std::int64_t end = static_cast<std::int64_t>(start) + count - 1;
  return {std::max(start, 1), static_cast<int>(std::min<std::int64_t>(end, limit))};
}

inline Range Rows(int row, int rows) { return Cut(row, rows, CellGrid::kRows); }
inline Range Cols(int col, int cols) { return Cut(col, cols, CellGrid::kCols); }

// The buffer element of cell (r, c) of a rectangle saved from (row, col)
// with `cols` cells a row, starting at `element`.
inline std::int64_t ElementOf(int element, int row, int col, int cols, int r, int c) {
  using I = std::int64_t;
  return I{element} + (I{r} - row) * cols + (I{c} - col);
}

// Of the columns c (whose first column's cell goes to element `first`), the
// ones whose elements lie inside a buffer of `size` elements.
inline Range InBuffer(Range c, std::int64_t first, std::int64_t size) {
  const std::int64_t lo = std::max<std::int64_t>(c.first, c.first - first);
  const std::int64_t hi = std::min<std::int64_t>(c.last, c.first + (size - 1 - first));
  if (hi < lo) return {};
  return {static_cast<int>(lo), static_cast<int>(hi)};
}

}  // namespace vemo::clip
