/*
 * Drives a Console over a bare CellGrid and reads back cells, attributes and cursor, with rows and
 * columns counted from 1. Colours and position are set first, since later output uses them.
 */
#include "platform/core/console.h"

#include <gtest/gtest.h>

#include "support/screen_dump.h"

namespace vemo {
namespace {

TEST(Console, ClearFillsEveryCellInTheConsoleColours) {
  CellGrid grid;
  Console console(grid);
  console.SetColors(7, 1);
  console.Clear();
  // Background 1 sits in the high four bits and foreground 7 in the low: 0x17.
  for (int i = 0; i < CellGrid::kCells; ++i) ASSERT_EQ(grid[i], (Cell{32, 0x17})) << i;
}

TEST(Console, PrintStoresControlBytesAsCharactersAndEndsTheLine) {
  CellGrid grid;
  Console console(grid);
  console.SetColors(0, 7);
  console.Locate(5, 10);
  console.PrintLine(std::string("a\r\n\x1b\x11", 5));
  EXPECT_EQ(RowText(grid, 5, 10, 5), std::string("a\r\n\x1b\x11", 5));
  EXPECT_EQ(grid.At(5, 14).attr, 0x70);
  EXPECT_EQ(console.row(), 6);
  EXPECT_EQ(console.col(), 1);
}

TEST(Console, TextPastColumn80IsCutAndRow25KeepsTheCursor) {
  CellGrid grid;
  Console console(grid);
  console.Locate(25, 78);
  console.PrintLine("12345");
  EXPECT_EQ(RowText(grid, 25, 78, 3), "123");
  EXPECT_EQ(grid.At(1, 1).ch, 32);  // nothing wrapped to the top
  EXPECT_EQ(console.row(), 25);
  EXPECT_EQ(console.col(), 1);
}

TEST(Console, BlinkingForegroundSetsBit7) {
  CellGrid grid;
  Console console(grid);
  console.SetColors(20, 1);
  // Foreground 20 is 16 + 4: the 16 becomes bit 7, giving 128 + 1 * 16 + 4 = 148.
  EXPECT_EQ(console.Attr(), 148);
}

}  // namespace
}  // namespace vemo
