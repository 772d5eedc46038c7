/*
 * Checks that WPrint writes centred text into the topmost window of a stack, and that ColorAttr
 * packs two colours into one attribute. The window tests compare cells of the fixture's shared
 * grid before and after a call; the attribute test needs no fixture.
 */
#include "winlib/window_text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/screen_dump.h"
#include "window_fixture.h"
#include "winlib/window_stack.h"

namespace vemo {
namespace {

using WindowText = testing::WindowTest;

struct LineCase {
  int row, col, height, width, attr;
  int offset;
  std::string text;
  // Expected start is col + width / 2 - length / 2, halving each separately: "top" gives 15 + 25 -
  // 1 = 39, where halving the difference would give 38.
  int screen_row, first_col;
};

TEST_F(WindowText, LinesAreCentredAcrossTheCurrentWindowInItsAttribute) {
  const LineCase cases[] = {
      // The help window.
      {9, 6, 11, 69, 87, 2, std::string(64, 'h'), 11, 8},
      {9, 6, 11, 69, 87, 10, "[ Press any key to continue ]", 19, 26},
      // The title window.
      {7, 15, 12, 50, 112, 10, "Press any key to continue", 17, 28},
      {7, 15, 12, 50, 112, 0, "top", 7, 39},  // over the top frame row
      {2, 6, 3, 69, 112, 1, "x", 3, 40},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.text);
    WindowStack stack{grid, console};
    stack.OpenWindow(c.row, c.col, c.height, c.width, c.attr, 2, 1, 0);
    // Taken after OpenWindow, so that anything opening the window draws is not counted as WPrint
    // output.
    const CellGrid before = grid;
    WPrint(stack, c.offset, c.text);
    CellGrid expected = before;
    for (std::size_t i = 0; i < c.text.size(); ++i)
      expected.At(c.screen_row, c.first_col + static_cast<int>(i)) =
          Cell{static_cast<std::uint8_t>(c.text[i]), static_cast<std::uint8_t>(c.attr)};
    // Comparing the whole grid also catches stray writes outside the text.
    EXPECT_EQ(grid, expected);
  }
}

TEST_F(WindowText, GoesToTheTopmostWindowAndNowhereWithoutOne) {
  const CellGrid before = grid;
  WPrint(windows, 1, "no window");
  WPrint(windows, 1, "");
  EXPECT_EQ(grid, before);

  windows.OpenWindow(2, 6, 10, 20, 112, 2, 0, 0);
  windows.OpenWindow(12, 40, 5, 30, 71, 2, 0, 0);
  WPrint(windows, 2, "ab");
  EXPECT_EQ(RowText(grid, 14, 54, 2), "ab");  // 40 + 30 / 2 - 1
  EXPECT_EQ(grid.At(14, 54).attr, 71);
  // With the upper window gone, output must return to the first one, in its own attribute 112.
  windows.RemoveWindow();
  WPrint(windows, 2, "cd");
  EXPECT_EQ(RowText(grid, 4, 15, 2), "cd");  // 6 + 20 / 2 - 1
  EXPECT_EQ(grid.At(4, 15).attr, 112);
}

TEST(ColorAttr, MakesTheAttributeInSixteenBitArithmetic) {
  struct Case {
    int fg, bg, attr;
  };
  // Foregrounds 16 to 31 gain an extra 112: 20 + 112 + 16 = 148, which is 4 + 16 with bit 128 set.
  const Case cases[] = {
      {7, 1, 23},
      {0, 7, 112},
      {7, 5, 87},
      {7, 4, 71},
      {15, 1, 31},
      {16, 1, 144},
      {20, 1, 148},
      {31, 7, 255},
      {7, 0, 7},
      {0, 0, 0},
      // 16 x 4096 wraps to 0
      {0, 4096, 0},
      {-1, 0, -1},         // not a colour: the low byte is 255
      {32767, 0, -32657},  // 32767 + 112 wraps
  };
  for (const Case& c : cases)
    EXPECT_EQ(ColorAttr(c.fg, c.bg), c.attr) << "fg " << c.fg << " bg " << c.bg;
}

}  // namespace
}  // namespace vemo
