// Grids for the window library tests: a screen in which every cell differs
// from its neighbours, so that a stray or missing write shows up, and the
// list of cells that changed between two grids.
#pragma once

#include <cstdint>
#include <ostream>
#include <vector>

#include "platform/core/cell_grid.h"

namespace vemo::testing {

// Cell i holds character i mod 251 and attribute (i / 251) + 1: no two cells
// in a 251-cell run are the same and none is a blank in attribute 7 or 0.
inline CellGrid PatternGrid() {
  CellGrid grid;
  for (int i = 0; i < CellGrid::kCells; ++i)
    grid[i] = Cell{static_cast<std::uint8_t>(i % 251), static_cast<std::uint8_t>(i / 251 + 1)};
  return grid;
}

struct Position {
  int row;
  int col;
  friend bool operator==(const Position&, const Position&) = default;
  friend void PrintTo(const Position& p, std::ostream* os) {
    *os << "(" << p.row << ", " << p.col << ")";
  }
};

inline std::vector<Position> ChangedCells(const CellGrid& before, const CellGrid& after) {
  std::vector<Position> changed;
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col)
      if (!(before.At(row, col) == after.At(row, col))) changed.push_back({row, col});
  return changed;
}

// Every cell of the rectangle, row by row.
inline std::vector<Position> Rectangle(int row, int col, int rows, int cols) {
  std::vector<Position> cells;
  for (int r = row; r < row + rows; ++r)
    for (int c = col; c < col + cols; ++c) cells.push_back({r, c});
  return cells;
}

}  // namespace vemo::testing
