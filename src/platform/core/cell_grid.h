// The display memory: 25 rows by 80 columns of (character, attribute) cells.
//
// The grid is the truth about what the screen shows. Everything above the
// platform writes here; the terminal backend only presents it. Rows and
// columns are 1-based in the API, and cells follow one another in row-major
// order, so cell (row, col) is cell number (row - 1) * 80 + (col - 1).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace vemo {

struct Cell {
  std::uint8_t ch = 32;
  std::uint8_t attr = 7;

  // One cell as a 16-bit word: character in the low byte, attribute high.
  std::uint16_t Word() const { return static_cast<std::uint16_t>(ch | (attr << 8)); }
  static Cell FromWord(std::uint16_t word) {
    return Cell{static_cast<std::uint8_t>(word & 0xFF), static_cast<std::uint8_t>(word >> 8)};
  }
  friend bool operator==(const Cell&, const Cell&) = default;
};

// No padding and no two spellings of one value: cells and rows of them are
// equal exactly when their bytes are, so they are compared as bytes.
static_assert(std::has_unique_object_representations_v<Cell>);

class CellGrid {
 public:
  static constexpr int kRows = 25;
  static constexpr int kCols = 80;
  static constexpr int kCells = kRows * kCols;

  static constexpr bool OnScreen(int row, int col) {
    return row >= 1 && row <= kRows && col >= 1 && col <= kCols;
  }
  static constexpr int IndexOf(int row, int col) { return (row - 1) * kCols + (col - 1); }

  // Callers check OnScreen() first; the index is not range-checked here.
  Cell& At(int row, int col) { return cells_[static_cast<std::size_t>(IndexOf(row, col))]; }
  const Cell& At(int row, int col) const {
    return cells_[static_cast<std::size_t>(IndexOf(row, col))];
  }
  Cell& operator[](int index) { return cells_[static_cast<std::size_t>(index)]; }
  const Cell& operator[](int index) const { return cells_[static_cast<std::size_t>(index)]; }

  void Fill(Cell cell) { cells_.fill(cell); }

  // Whether row `row` (1-based) holds the same cells in both grids.
  bool SameRow(const CellGrid& other, int row) const {
    return std::memcmp(&At(row, 1), &other.At(row, 1), kCols * sizeof(Cell)) == 0;
  }

  friend bool operator==(const CellGrid& a, const CellGrid& b) {
    return std::memcmp(a.cells_.data(), b.cells_.data(), sizeof a.cells_) == 0;
  }

 private:
  std::array<Cell, kCells> cells_{};
};

}  // namespace vemo
