/*
 * Renders cells as text, for tests that compare a row's characters and for the messages of failing
 * ones. Googletest finds the PrintTo overloads by their name and namespace when it prints a Cell
 * or a CellGrid.
 */
#include "support/screen_dump.h"

#include <cstdio>

namespace vemo {

std::string RowText(const CellGrid& grid, int row, int col, int length) {
  std::string text;
  // Stops at the last column, so a length that runs past it gives a shorter text.
  for (int c = col; c < col + length && c <= CellGrid::kCols; ++c)
    text.push_back(static_cast<char>(grid.At(row, c).ch));
  return text;
}

std::string DumpGrid(const CellGrid& grid, int first_row, int last_row) {
  std::string out;
  char buffer[8];
  for (int row = first_row; row <= last_row; ++row) {
    std::snprintf(buffer, sizeof buffer, "%2d|", row);
    out += buffer;
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const unsigned char ch = grid.At(row, col).ch;
      out.push_back(ch >= 32 && ch < 127 ? static_cast<char>(ch) : ch == 0 ? ' ' : '#');
    }
    out += "|\n  |";
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      // The shift keeps the blink bit with the background: 0x1E prints 1 and 0xF0 prints F.
      std::snprintf(buffer, sizeof buffer, "%X", grid.At(row, col).attr >> 4);
      out += buffer;
    }
    out += "| (background nibble)\n";
  }
  return out;
}

void PrintTo(const Cell& cell, std::ostream* os) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "{ch %u, attr 0x%02X}", cell.ch, cell.attr);
  *os << buffer;
}

void PrintTo(const CellGrid& grid, std::ostream* os) { *os << "\n" << DumpGrid(grid); }

}  // namespace vemo
