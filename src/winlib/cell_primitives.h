// The five cell primitives: they write characters and attributes straight
// into the cell grid, never through console output, never moving the cursor.
//
// Callers in this program always pass rectangles and texts that lie on the
// screen; for any other arguments the primitives stay inside the grid and
// the buffer: cells off the screen are skipped, counts of zero or less draw
// nothing, and a text that runs past the last cell stops there. Nothing is
// reported: the window library checks none of its arguments on purpose.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/core/cell_grid.h"

namespace vemo {

// The text's bytes into consecutive cells from (row, col) on, in row-major
// order, each with the attribute's low byte. No byte is interpreted.
void QPRINT(CellGrid& grid, int row, int col, std::string_view text, int attr);

// As QPRINT, from column ((left + right) mod 256) / 2 - length / 2.
void QPRINTC(CellGrid& grid, int row, int left, int right, std::string_view text, int attr);

// Every cell of the rectangle gets the character and the attribute.
void QFILL(CellGrid& grid, int row, int col, int rows, int cols, int ch, int attr);

// The rectangle's cells as cell words into buffer[element...], row by row.
void QSAVE(const CellGrid& grid, int row, int col, int rows, int cols,
           std::span<std::uint16_t> buffer, int element);

// Cell words from buffer[element...] back into the rectangle, row by row.
void QREST(CellGrid& grid, int row, int col, int rows, int cols,
           std::span<const std::uint16_t> buffer, int element);

}  // namespace vemo
