/*
 * Runs the text, centring, fill, save and restore primitives on a 25 by 80 grid and checks the
 * cells they write as well as those they must leave alone. Several tests keep a patterned grid as
 * `before`, draw on a copy and let ChangedCells list where the two differ. That list misses a cell
 * rewritten with the value it already had, so the drawing has to differ from the pattern, whose
 * attributes run from 1 to 8. Rows and columns count from 1, buffer elements from 0.
 */
#include "winlib/cell_primitives.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "grid_fixtures.h"
#include "support/screen_dump.h"

namespace vemo {
namespace {

using testing::ChangedCells;
using testing::PatternGrid;
using testing::Position;
using testing::Rectangle;

TEST(QPrint, RunsPastColumn80OntoColumn1OfTheNextRow) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  QPRINT(grid, 3, 78, "abcde", 0x1F70);  // only the low byte is the attribute
  EXPECT_EQ(ChangedCells(before, grid),
            (std::vector<Position>{{3, 78}, {3, 79}, {3, 80}, {4, 1}, {4, 2}}));
  EXPECT_EQ(RowText(grid, 3, 78, 3), "abc");
  EXPECT_EQ(RowText(grid, 4, 1, 2), "de");
  EXPECT_EQ(grid.At(4, 2).attr, 0x70);
}

TEST(QPrint, StoresControlCodesAsCharacters) {
  CellGrid grid;
  // The length is given because the text holds a NUL: built from the literal alone, the string
  // would end after four characters.
  const std::string text("\x0d\x11\x0a\x07\x00\xff", 6);
  QPRINT(grid, 10, 20, text, 0x17);
  EXPECT_EQ(RowText(grid, 10, 20, 6), text);
  EXPECT_EQ(grid.At(10, 20), (Cell{13, 0x17}));
  EXPECT_EQ(grid.At(10, 21), (Cell{17, 0x17}));
  EXPECT_EQ(grid.At(11, 1), Cell{});  // a line feed does not move on
}

TEST(QPrint, EmptyTextsTouchNothing) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  QPRINT(grid, 5, 5, "", 0x70);
  QPRINTC(grid, 5, 1, 80, "", 0x70);
  EXPECT_EQ(grid, before);
}

// The expected start is (left + right) mod 256, halved, less half the length, and both halves
// round down. For 6, 75 and 29 that is 40 - 14 = 26.
struct CentringCase {
  int left;
  int right;
  int length;
  int start;
};

TEST(QPrintC, StartsAtHalfTheColumnSumLessHalfTheLength) {
  const CentringCase
      cases[] =
          {
              {6, 75, 64, 8},    {6, 75, 29, 26}, {1, 80, 1, 40},  {1, 80, 2, 39},
              {1, 80, 3, 39},    {1, 80, 10, 35}, {10, 20, 20, 5}, {15, 65, 25, 28},
              {262, 75, 29, 26},  // only the low byte of a column counts
              {200, 100, 4, 20},  // the byte sum wraps: (300 mod 256) / 2 - 2
          };
  // The text may be wider than its span: between 10 and 20, twenty characters start at 15 - 10 =
  // 5, left of the left bound, and are still written in full.
  for (const CentringCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "left " << c.left << " right " << c.right << " length " << c.length);
    const CellGrid before = PatternGrid();
    CellGrid grid = before;
    const std::string text(static_cast<std::size_t>(c.length), 'x');
    QPRINTC(grid, 12, c.left, c.right, text, 0x47);
    EXPECT_EQ(ChangedCells(before, grid), Rectangle(12, c.start, 1, c.length));
    EXPECT_EQ(grid.At(12, c.start), (Cell{'x', 0x47}));
  }
}

TEST(QFill, FillsExactlyItsRectangle) {
  const CellGrid before = PatternGrid();
  CellGrid one = before;
  QFILL(one, 7, 9, 1, 1, 0x1B0, 0x271);  // low bytes: 0xB0 on 0x71
  EXPECT_EQ(ChangedCells(before, one), (std::vector<Position>{{7, 9}}));
  EXPECT_EQ(one.At(7, 9), (Cell{0xB0, 0x71}));

  CellGrid block = before;
  // Eleven columns from 70 end exactly at column 80, the last one on the screen.
  QFILL(block, 4, 70, 3, 11, '*', 0x1E);
  EXPECT_EQ(ChangedCells(before, block), Rectangle(4, 70, 3, 11));

  CellGrid all = before;
  QFILL(all, 1, 1, 25, 80, 32, 23);
  for (int i = 0; i < CellGrid::kCells; ++i) ASSERT_EQ(all[i], (Cell{32, 23})) << i;
}

TEST(QSave, StoresCellWordsRowByRowFromTheElement) {
  const CellGrid grid = PatternGrid();
  // Twelve cells go to elements 3 to 14, so 2 and 15 are the sentinels on either side. No saved
  // word can equal 0xBEEF, since the attribute in its high byte is at most 8.
  std::vector<std::uint16_t> buffer(20, 0xBEEF);
  QSAVE(grid, 5, 10, 3, 4, buffer, 3);
  for (int i = 0; i < 12; ++i) {
    const Cell cell = grid.At(5 + i / 4, 10 + i % 4);
    EXPECT_EQ(buffer[static_cast<std::size_t>(3 + i)], cell.ch | cell.attr << 8)
        << "element " << 3 + i;
  }
  EXPECT_EQ(buffer[2], 0xBEEF);
  EXPECT_EQ(buffer[15], 0xBEEF);
}

TEST(QSaveQRest, RestoreGivesBackTheRectangleAndKeepsTheDrawingAround) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  std::vector<std::uint16_t> buffer(400);
  QSAVE(grid, 4, 5, 6, 20, buffer, 100);
  // The fill covers rows 2 to 13 and columns 2 to 41, which takes in the whole saved rectangle and
  // a margin around it.
  QFILL(grid, 2, 2, 12, 40, 'D', 0x5F);
  QPRINT(grid, 6, 8, "drawn over", 0x07);
  // Taken before the restore, because cells outside the rectangle must keep the later drawing and
  // not go back to `before`.
  const CellGrid drawn = grid;
  QREST(grid, 4, 5, 6, 20, buffer, 100);
  for (int row = 1; row <= CellGrid::kRows; ++row)
    for (int col = 1; col <= CellGrid::kCols; ++col) {
      const bool inside = row >= 4 && row < 10 && col >= 5 && col < 25;
      ASSERT_EQ(grid.At(row, col), inside ? before.At(row, col) : drawn.At(row, col))
          << "row " << row << " col " << col;
    }
}

TEST(QRest, PutsTheSavedBlockWhereItIsTold) {
  const CellGrid before = PatternGrid();
  CellGrid grid = before;
  std::vector<std::uint16_t> buffer(6);
  QSAVE(grid, 1, 1, 2, 3, buffer, 0);
  // The buffer holds only cell words and no position, so a block saved at (1, 1) can be put down
  // at (20, 60).
  QREST(grid, 20, 60, 2, 3, buffer, 0);
  EXPECT_EQ(ChangedCells(before, grid), Rectangle(20, 60, 2, 3));
  EXPECT_EQ(grid.At(21, 62), before.At(2, 3));
}

}  // namespace
}  // namespace vemo
