// Boxes: a one-cell frame in one of five line styles around a blank
// interior, or a blank box for any other style. Boxes of 2 rows or fewer, or
// 2 columns or fewer, are not drawn.
#pragma once

#include "platform/core/cell_grid.h"

namespace vemo {

void DrawFrame(CellGrid& grid, int row, int col, int height, int width, int attr, int style);

}  // namespace vemo
