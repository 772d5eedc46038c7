/*
 * Opens and removes windows on a WindowStack and checks the grid, the save buffer and the window
 * records after each step. Opening saves the cells under the window and its shadow, then draws
 * both; removing copies the saved cells back and lowers the window count. Windows come off in
 * reverse order of opening, since a later window's save contains what earlier ones had drawn. Each
 * save starts after the space reserved by the one below it, twice the saved area plus one.
 */
#include "winlib/window_stack.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/screen_dump.h"
#include "window_fixture.h"
#include "winlib/cell_primitives.h"
#include "winlib/frame.h"

namespace vemo {
namespace {

using testing::ChangedCells;
using testing::Position;
using testing::Rectangle;
using WindowStackTest = testing::WindowTest;

// The buffer holds the rectangle's cells of `before`, row by row, from start.
void ExpectSaved(const WindowStack& windows, const CellGrid& before, int start, int row, int col,
                 int rows, int cols) {
  // With 71 columns, i = 70 is the last cell of the first row and i = 71 the first of the second.
  // A failed ASSERT leaves only this function, so the calling test still goes on.
  const auto buffer = windows.ScreenSaveBuffer();
  for (int i = 0; i < rows * cols; ++i)
    ASSERT_EQ(buffer[static_cast<std::size_t>(start + i)],
              before.At(row + i / cols, col + i % cols).Word())
        << "buffer cell " << start + i;
}

TEST_F(WindowStackTest, StartsEmptyWithTheStartUpBounds) {
  EXPECT_EQ(windows.CurrentWindow(), 0);
  EXPECT_EQ(windows.ScreenSaveBuffer().size(), 8001u);
  for (std::uint16_t cell : windows.ScreenSaveBuffer()) ASSERT_EQ(cell, 0);
  EXPECT_EQ(windows.Record(30).SaveStart, 0.0f);
}

TEST_F(WindowStackTest, TheMenuWindowSavesFromCellZeroAndReservesTwiceItsArea) {
  const CellGrid before = grid;
  windows.OpenWindow(2, 6, 3, 69, 112, 2, 1, 0);
  ASSERT_EQ(windows.CurrentWindow(), 1);
  const WindowRecord& menu = windows.Record(1);
  EXPECT_EQ(menu.TopRow, 2);
  EXPECT_EQ(menu.LeftCol, 6);
  EXPECT_EQ(menu.Height, 3);
  EXPECT_EQ(menu.Width, 69);
  EXPECT_EQ(menu.Attr, 112);
  EXPECT_EQ(menu.FrameStyle, 2);
  EXPECT_EQ(menu.ShadowSide, 1);
  EXPECT_EQ(menu.SaveStart, 0.0f);
  // The shadow adds two columns on the left and one row below, so 3 by 69 becomes 4 by 71 starting
  // at column 4: 284 cells.
  ExpectSaved(windows, before, 0, 2, 4, 4, 71);  // cells 0 to 283
  EXPECT_EQ(windows.ScreenSaveBuffer()[284], 0);
  // 2 * 284 + 1 = 569.
  EXPECT_EQ(windows.Record(2).SaveStart, 569.0f);
  // Its shadow: columns 4 and 5 beside rows 3 and 4, columns 4 to 72 of row 5.
  for (int row = 3; row <= 4; ++row)
    for (int col = 4; col <= 5; ++col) EXPECT_EQ(grid.At(row, col), (Cell{32, 0}));
  for (int col = 4; col <= 72; ++col) EXPECT_EQ(grid.At(5, col), (Cell{32, 0})) << col;
  // The save is a plain rectangle, but the shadow is not: (5, 73) and (2, 4) are saved and yet
  // keep their old contents on the screen.
  EXPECT_EQ(grid.At(5, 73), before.At(5, 73));
  EXPECT_EQ(grid.At(2, 4), before.At(2, 4));
  EXPECT_EQ(grid.At(2, 6).ch, 201);
}

// The saved rectangle starts at the window's own top row whatever the shadow, so only its column
// and size are listed. Shadow 1 falls to the left and moves the save two columns left; shadow 2
// falls to the right and only widens it. Other values cast none.
struct ShadowCase {
  int shadow;
  std::vector<Position> shadow_cells;
  int save_col, save_rows, save_cols;
};

std::vector<Position> Join(std::vector<Position> a, const std::vector<Position>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(WindowStackTest, EachShadowSideSavesAndBlackensItsOwnCells) {
  // A window at (5, 20), 6 rows by 30 columns.
  const ShadowCase cases[] = {
      {1, Join(Rectangle(6, 18, 5, 2), Rectangle(11, 18, 1, 30)), 18, 7, 32},
      {2, Join(Rectangle(6, 50, 5, 2), Rectangle(11, 22, 1, 30)), 20, 7, 32},
      {0, {}, 20, 6, 30},
      {3, {}, 20, 6, 30},
      {-1, {}, 20, 6, 30},
  };
  for (const ShadowCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "shadow " << c.shadow);
    grid = testing::PatternGrid();
    const CellGrid before = grid;
    // A new stack for each case makes its window number 1 with its save at element 0, whatever the
    // earlier cases did.
    WindowStack stack{grid, console};
    stack.OpenWindow(5, 20, 6, 30, 87, 2, c.shadow, 0);

    CellGrid expected = before;
    DrawFrame(expected, 5, 20, 6, 30, 87, 2);
    for (const Position& p : c.shadow_cells) expected.At(p.row, p.col) = Cell{32, 0};
    EXPECT_EQ(grid, expected);
    ExpectSaved(stack, before, 0, 5, c.save_col, c.save_rows, c.save_cols);
    // The window covers exactly what it saved.
    for (int row = 1; row <= CellGrid::kRows; ++row)
      for (int col = 1; col <= CellGrid::kCols; ++col) {
        const bool saved = row >= 5 && row < 5 + c.save_rows && col >= c.save_col &&
                           col < c.save_col + c.save_cols;
        ASSERT_EQ(stack.Covers(1, row, col), saved) << row << "," << col;
      }
    // This gives 2 * 7 * 32 + 1 = 449 with a shadow and 2 * 6 * 30 + 1 = 361 without.
    EXPECT_EQ(stack.Record(2).SaveStart, static_cast<float>(2 * c.save_rows * c.save_cols + 1));

    // Overwriting the whole screen shows that removal writes back the saved rectangle and nothing
    // else: the cells around it must still hold 'z'.
    QFILL(grid, 1, 1, 25, 80, 'z', 0x33);  // whatever is drawn later
    stack.RemoveWindow();
    EXPECT_FALSE(stack.Covers(1, 5, 20)) << "a removed window covers nothing";
    CellGrid put_back;
    put_back.Fill(Cell{'z', 0x33});
    for (const Position& p : Rectangle(5, c.save_col, c.save_rows, c.save_cols))
      put_back.At(p.row, p.col) = before.At(p.row, p.col);
    EXPECT_EQ(grid, put_back);
  }
}

TEST_F(WindowStackTest, RemovingInReverseOrderPutsEveryCellBack) {
  const CellGrid before = grid;
  windows.OpenWindow(5, 10, 10, 40, 112, 2, 1, 0);  // A
  QPRINT(grid, 7, 12, "written in A", 112);
  // Includes A's frame, text and shadow, all of which must return when the window above is
  // removed.
  const CellGrid with_a = grid;
  windows.OpenWindow(8, 30, 12, 30, 71, 2, 1, 1);  // B, over A and its shadow
  const float b_start = windows.Record(2).SaveStart;
  // A saves 10 + 1 rows by 40 + 2 columns, so B starts at 2 * 462 + 1 = 925.
  EXPECT_EQ(b_start, static_cast<float>(2 * 11 * 42 + 1));
  EXPECT_EQ(windows.CurrentWindow(), 2);

  windows.RemoveWindow();
  EXPECT_EQ(grid, with_a);
  EXPECT_EQ(windows.CurrentWindow(), 1);

  windows.OpenWindow(3, 40, 5, 20, 87, 2, 2, 0);  // C takes B's place
  // The start depends on the window below, not on what was opened earlier, so C reuses the buffer
  // space that B gave up.
  EXPECT_EQ(windows.Record(2).SaveStart, b_start);
  EXPECT_EQ(windows.Record(2).TopRow, 3);
  windows.RemoveWindow();
  EXPECT_EQ(grid, with_a);

  windows.RemoveWindow();
  EXPECT_EQ(grid, before);
  EXPECT_EQ(windows.CurrentWindow(), 0);
  EXPECT_EQ(windows.Record(1).TopRow, 5);  // records outlive their windows
}

TEST_F(WindowStackTest, RemovingWithNoWindowOpenSaysSoThroughTheConsole) {
  // Foreground 14 on background 1 makes the attribute 1 * 16 + 14 = 0x1E expected below.
  console.SetColors(14, 1);
  console.Locate(10, 5);
  const CellGrid before = grid;
  windows.RemoveWindow();
  EXPECT_EQ(ChangedCells(before, grid), Rectangle(10, 5, 1, 19));
  EXPECT_EQ(RowText(grid, 10, 5, 19), "NO WINDOW TO REMOVE");
  EXPECT_EQ(grid.At(10, 5).attr, 0x1E);
  // The message ends its line, which leaves the cursor at the start of row 11.
  EXPECT_EQ(console.row(), 11);
  EXPECT_EQ(console.col(), 1);
  EXPECT_EQ(windows.CurrentWindow(), 0);

  windows.OpenWindow(5, 10, 4, 10, 112, 2, 1, 0);
  windows.RemoveWindow();
  windows.RemoveWindow();  // one too many again
  // The count stays at 0 and does not go negative, so a later OpenWindow would still be window 1.
  EXPECT_EQ(windows.CurrentWindow(), 0);
  // Opening and removing the window left the console cursor where it was, so the second message
  // lands at (11, 1), below the rows that window had saved.
  EXPECT_EQ(RowText(grid, 11, 1, 19), "NO WINDOW TO REMOVE");
}

}  // namespace
}  // namespace vemo
