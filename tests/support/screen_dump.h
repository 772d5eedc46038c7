// Makes a failing screen test read like a picture: a grid prints as one text
// row and one attribute row per screen row.
#pragma once

#include <ostream>
#include <string>

#include "platform/core/cell_grid.h"

namespace vemo {

// The characters of a row's cells from col to col + length - 1.
std::string RowText(const CellGrid& grid, int row, int col = 1, int length = CellGrid::kCols);
// The grid as text rows (CP437 bytes as printable stand-ins) and, below each,
// its attributes in hex.
std::string DumpGrid(const CellGrid& grid, int first_row = 1, int last_row = CellGrid::kRows);

void PrintTo(const Cell& cell, std::ostream* os);
void PrintTo(const CellGrid& grid, std::ostream* os);

}  // namespace vemo
