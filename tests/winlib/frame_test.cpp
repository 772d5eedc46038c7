/*
 * Checks which cells DrawFrame writes for each frame style, and what it does with boxes too small
 * to draw or reaching off the screen. Expected() works out a box's character at any position from
 * a table row, and the first test compares it with the grid cell by cell. The tests draw on a copy
 * of a patterned grid in attribute 0x70, which the pattern never uses, so even a space written by
 * the frame counts as a changed cell.
 */
#include "winlib/frame.h"

#include <gtest/gtest.h>

#include <array>

#include "grid_fixtures.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

using testing::ChangedCells;
using testing::PatternGrid;
using testing::Rectangle;

struct StyleCase {
  int style;
  // top-left, top, top-right, left, right, bottom-left, bottom, bottom-right
  std::array<int, 8> chars;
};

// Style 5 differs from style 2 only in its top-left character. Styles 0, 6 and -1 have spaces for
// edges, yet the box is still drawn: it blanks its whole rectangle.
constexpr StyleCase kStyleCases[] = {
    {1, {218, 196, 191, 179, 179, 192, 196, 217}}, {2, {201, 205, 187, 186, 186, 200, 205, 188}},
    {3, {214, 196, 183, 186, 186, 211, 196, 189}}, {4, {213, 205, 184, 179, 179, 212, 205, 190}},
    {5, {17, 205, 187, 186, 186, 200, 205, 188}},  {0, {32, 32, 32, 32, 32, 32, 32, 32}},
    {6, {32, 32, 32, 32, 32, 32, 32, 32}},         {-1, {32, 32, 32, 32, 32, 32, 32, 32}},
};

// The character a box of the style shows at (row, col).
int Expected(const StyleCase& s, int top, int left, int height, int width, int row, int col) {
  // Both far edges are inclusive: a box at row 5 with height 4 has its bottom at row 8.
  const int bottom = top + height - 1;
  const int right = left + width - 1;
  const bool edge_row = row == top || row == bottom;
  const bool edge_col = col == left || col == right;
  // The top and bottom rows are settled first, so that corners get their own characters and not
  // those of the sides.
  if (row == top) return col == left ? s.chars[0] : col == right ? s.chars[2] : s.chars[1];
  if (row == bottom) return col == left ? s.chars[5] : col == right ? s.chars[7] : s.chars[6];
  if (!edge_row && edge_col) return col == left ? s.chars[3] : s.chars[4];
  return 32;
}

TEST(DrawFrame, EveryStyleDrawsItsEightCharactersAroundABlankInterior) {
  for (const StyleCase& s : kStyleCases) {
    // 3 by 3 is the smallest box that is drawn, with a single interior cell. 25 by 80 fills the
    // screen and so has to start at (1, 1).
    for (const auto& [height, width] : {std::pair{3, 3}, std::pair{4, 6}, std::pair{25, 80}}) {
      SCOPED_TRACE(::testing::Message() << "style " << s.style << " " << height << "x" << width);
      const int top = height == 25 ? 1 : 5;
      const int left = width == 80 ? 1 : 10;
      const CellGrid before = PatternGrid();
      CellGrid grid = before;
      // Only the low byte of 0x170 reaches the cells, as attribute 0x70.
      DrawFrame(grid, top, left, height, width, 0x170, s.style);
      ASSERT_EQ(ChangedCells(before, grid), Rectangle(top, left, height, width));
      for (int row = top; row < top + height; ++row)
        for (int col = left; col < left + width; ++col)
          ASSERT_EQ(
              grid.At(row, col),
              (Cell{static_cast<std::uint8_t>(Expected(s, top, left, height, width, row, col)),
                    0x70}))
              << "row " << row << " col " << col;
    }
  }
}

TEST(DrawFrame, BoxesOfTwoRowsOrTwoColumnsAreNotDrawn) {
  const CellGrid before = PatternGrid();
  for (const StyleCase& s : kStyleCases)
    for (const auto& [height, width] :
         {std::pair{2, 10}, std::pair{10, 2}, std::pair{1, 1}, std::pair{0, 5}, std::pair{-3, 9}}) {
      CellGrid grid = before;
      DrawFrame(grid, 5, 10, height, width, 0x70, s.style);
      EXPECT_EQ(grid, before) << "style " << s.style << " " << height << "x" << width;
    }
}

TEST(DrawFrame, BoxesReachingOffTheScreenDrawOnlyTheirCellsOnIt) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  // The box would span rows 20 to 29 and columns 70 to 89. Rows 20 to 25 and columns 70 to 80 are
  // on the screen, which leaves 6 by 11 cells, without the right and bottom edges.
  DrawFrame(grid, 20, 70, 10, 20, 0x70, 2);
  EXPECT_EQ(ChangedCells(before, grid), Rectangle(20, 70, 6, 11));
  EXPECT_EQ(grid.At(20, 70).ch, 201);
  EXPECT_EQ(grid.At(21, 70).ch, 186);
  EXPECT_EQ(grid.At(21, 71).ch, 32);

  grid = before;
  // The far edges lie at -32000 + 32767 - 1 = 766, so all four edges are off the screen and only
  // blank interior is left on it.
  DrawFrame(grid, -32000, -32000, 32767, 32767, 0x70, 1);
  EXPECT_EQ(ChangedCells(before, grid), Rectangle(1, 1, 25, 80));  // all interior
  EXPECT_EQ(grid.At(25, 80).ch, 32);
}

}  // namespace
}  // namespace vemo
