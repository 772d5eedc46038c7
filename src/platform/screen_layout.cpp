/*
 * Centres the grid on a terminal that has room for it, or else builds a one-line notice naming the
 * size needed and the size found.
 */
#include "platform/screen_layout.h"

#include "platform/cell_grid.h"

namespace vemo {

ScreenLayout LayoutFor(int lines, int cols) {
  constexpr int kMinRows = CellGrid::kRows - 1;
  ScreenLayout layout;
  if (lines < kMinRows || cols < CellGrid::kCols) {
    layout.notice = "Vemo needs a terminal of " + std::to_string(CellGrid::kCols) + " x " +
                    std::to_string(kMinRows) + "; this one is " + std::to_string(cols) + " x " +
                    std::to_string(lines) + ".";
    // A negative width skips the cut, as the cast would make it a huge number.
    if (cols >= 0 && layout.notice.size() > static_cast<std::size_t>(cols))
      layout.notice.resize(static_cast<std::size_t>(cols));
    return layout;
  }
  layout.fits = true;
  layout.rows = lines >= CellGrid::kRows ? CellGrid::kRows : kMinRows;
  layout.top = (lines - layout.rows) / 2;
  layout.left = (cols - CellGrid::kCols) / 2;
  return layout;
}

}  // namespace vemo
