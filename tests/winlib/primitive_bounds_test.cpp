// Arguments that no caller in the program passes: the primitives must stay
// inside the grid and inside the buffer whatever they get (the sanitizers
// watch the grid; sentinels around the buffer watch the span).
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "grid_fixtures.h"
#include "winlib/cell_primitives.h"

namespace vemo {
namespace {

using testing::ChangedCells;
using testing::PatternGrid;
using testing::Position;
using testing::Rectangle;

struct FillCase {
  int row, col, rows, cols;
  std::vector<Position> changed;  // the rectangle's cells on the screen
};

TEST(PrimitiveBounds, FillsWriteOnlyTheirCellsOnTheScreen) {
  const FillCase cases[] = {
      {0, 0, 2, 2, {{1, 1}}},
      {24, 79, 5, 5, Rectangle(24, 79, 2, 2)},
      {-3, 5, 5, 1, {{1, 5}}},
      {3, 78, 1, 10, Rectangle(3, 78, 1, 3)},  // a rectangle does not wrap
      {26, 1, 3, 3, {}},
      {1, 81, 3, 3, {}},
      {5, 5, 0, 4, {}},
      {5, 5, 4, 0, {}},
      {5, 5, -1, 4, {}},
      {5, 5, 4, INT_MIN, {}},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {}},
      {1, 1, INT_MAX, INT_MAX, Rectangle(1, 1, 25, 80)},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, {}},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.col << " " << c.rows << "x" << c.cols);
    const CellGrid before = PatternGrid();
    CellGrid grid = before;
    QFILL(grid, c.row, c.col, c.rows, c.cols, '#', 0x4E);
    EXPECT_EQ(ChangedCells(before, grid), c.changed);
  }
}

struct PrintCase {
  int row, col;
  std::string text;
  std::vector<Position> changed;
};

TEST(PrimitiveBounds, TextsSkipCellsOffTheScreenAndStopAfterTheLastCell) {
  const PrintCase cases[] = {
      {25, 79, "abcd", {{25, 79}, {25, 80}}},
      {0, 79, "abcd", {{1, 1}, {1, 2}}},
      {1, -1, "abc", {{1, 1}}},
      {3, 85, "ab", {{4, 1}}},  // a column past 80 goes on at the next row
      {26, 1, "abc", {}},
      {INT_MAX, INT_MAX, "abc", {}},
      {INT_MIN, INT_MIN, "abc", {}},
      {24, 1, std::string(400, 'x'), Rectangle(24, 1, 2, 80)},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row << "," << c.col << " length " << c.text.size());
    const CellGrid before = PatternGrid();
    CellGrid grid = before;
    QPRINT(grid, c.row, c.col, c.text, 0x4E);
    EXPECT_EQ(ChangedCells(before, grid), c.changed);
  }
}

TEST(PrimitiveBounds, CentredTextsLongerThanTheRowStartLeftOfIt) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  // Centred between 1 and 80, 100 characters would start at column -10:
  // the first 11 fall off the left of row 5 and the rest run on from column 1.
  std::string text(100, 'a');
  text[11] = 'B';
  QPRINTC(grid, 5, 1, 80, text, 0x4E);
  std::vector<Position> expected = Rectangle(5, 1, 1, 80);
  for (int col = 1; col <= 9; ++col) expected.push_back({6, col});
  EXPECT_EQ(ChangedCells(before, grid), expected);
  EXPECT_EQ(grid.At(5, 1).ch, 'B');
}

TEST(PrimitiveBounds, SaveAndRestoreStayInsideTheBuffer) {
  // The span the primitives see is the middle of a larger vector.
  std::vector<std::uint16_t> storage(24, 0xBEEF);
  const std::span<std::uint16_t> buffer(storage.data() + 8, 8);
  const CellGrid before = PatternGrid();

  QSAVE(before, 5, 10, 3, 4, buffer, 2);  // 12 cells into elements 2 to 7 only
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(buffer[static_cast<std::size_t>(2 + i)], before.At(5 + i / 4, 10 + i % 4).Word());
  QSAVE(before, 5, 10, 3, 4, buffer, -3);  // elements 0 to 7 get cells 3 to 10
  for (int i = 3; i < 11; ++i)
    EXPECT_EQ(buffer[static_cast<std::size_t>(i - 3)], before.At(5 + i / 4, 10 + i % 4).Word());
  QSAVE(before, 1, 1, INT_MAX, INT_MAX, buffer, INT_MIN);
  QSAVE(before, 1, 1, 25, 80, buffer, INT_MAX);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(storage[static_cast<std::size_t>(i)], 0xBEEF);
    EXPECT_EQ(storage[static_cast<std::size_t>(16 + i)], 0xBEEF);
  }

  CellGrid grid = before;
  QREST(grid, 1, 1, 3, 4, buffer, 6);  // elements 6 and 7 exist, 8 to 17 do not
  EXPECT_EQ(ChangedCells(before, grid), (std::vector<Position>{{1, 1}, {1, 2}}));
  grid = before;
  QREST(grid, 30, 1, INT_MAX, INT_MAX, buffer, 0);
  QREST(grid, 1, 1, 1, INT_MAX, buffer, INT_MIN);
  QREST(grid, 0, 0, 2, 2, buffer, -3);  // (1, 1) is element 0
  EXPECT_EQ(ChangedCells(before, grid), (std::vector<Position>{{1, 1}}));
  EXPECT_EQ(grid.At(1, 1).Word(), buffer[0]);
}

}  // namespace
}  // namespace vemo
