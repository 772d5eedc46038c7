// Windows past the limits that callers respect: deeper than the table,
// larger than the buffer, off the screen or of no size. None may touch
// memory outside the grid, the table or the buffer (the sanitizers watch),
// and removing them all must end on the screen they were opened over
// wherever the buffer held their saves.
#include <gtest/gtest.h>

#include <climits>

#include "window_fixture.h"
#include "winlib/window_stack.h"

namespace vemo {
namespace {

using WindowLimits = testing::WindowTest;

TEST_F(WindowLimits, MoreWindowsThanTheTableGrowItAndAllComeOff) {
  const CellGrid before = grid;
  for (int i = 0; i < 40; ++i) windows.OpenWindow(2 + i % 20, 3 + i, 3, 3, 112, 2, 1, i % 2);
  EXPECT_EQ(windows.CurrentWindow(), 40);
  EXPECT_EQ(windows.Record(40).TopRow, 2 + 39 % 20);
  EXPECT_EQ(windows.Record(41).SaveStart, 40.0f * (2 * 4 * 5 + 1));  // each reserves 41 cells
  for (int i = 0; i < 40; ++i) windows.RemoveWindow();
  EXPECT_EQ(grid, before);
  EXPECT_EQ(windows.CurrentWindow(), 0);
}

TEST_F(WindowLimits, SavesPastTheBufferEndAreCutAndTheFirstWindowStillRestores) {
  const CellGrid before = grid;
  // 24 x 80 saved cells reserve 3841 each: the third save runs past cell
  // 8000, the fourth and fifth start beyond it.
  for (int i = 0; i < 5; ++i) windows.OpenWindow(1, 3, 23, 78, 112, 2, 1, 0);
  EXPECT_EQ(windows.Record(5).SaveStart, 4.0f * 3841);
  EXPECT_EQ(windows.ScreenSaveBuffer().size(), 8001u);
  for (int i = 0; i < 5; ++i) windows.RemoveWindow();
  EXPECT_EQ(grid, before);
}

TEST_F(WindowLimits, HugeWindowsWrapTheReservationInSixteenBits) {
  const CellGrid before = grid;
  windows.OpenWindow(1, 1, 200, 100, 112, 2, 0, 0);  // 2 x 20000 cells wraps to -25536
  EXPECT_EQ(windows.Record(2).SaveStart, -25535.0f);
  windows.OpenWindow(5, 5, 5, 5, 71, 2, 1, 0);  // saves before cell 0: nothing kept
  windows.RemoveWindow();
  windows.RemoveWindow();
  EXPECT_EQ(grid, before);
}

struct OddWindow {
  int row, col, height, width, shadow;
};

TEST_F(WindowLimits, WindowsOffTheScreenOrOfNoSizeOpenAndCloseSafely) {
  const OddWindow cases[] = {
      {0, 0, 2, 1, 1},
      {-10, -10, 5, 5, 2},
      {20, 70, 10, 20, 2},
      {24, 1, 5, 80, 1},
      {5, 5, 1, 1, 1},
      {5, 5, 0, 0, 2},
      {5, 5, -3, -7, 1},
      {5, 5, 4, 0, 2},
      {32767, 32767, 32767, 32767, 1},
      {-32768, -32768, 32767, 32767, 2},
      {INT_MAX, INT_MIN, INT_MAX, INT_MIN, 1},
  };
  for (const OddWindow& w : cases) {
    SCOPED_TRACE(::testing::Message() << w.row << "," << w.col << " " << w.height << "x" << w.width
                                      << " shadow " << w.shadow);
    grid = testing::PatternGrid();
    const CellGrid before = grid;
    WindowStack stack{grid, console};
    for (int explode : {0, 1}) {
      stack.OpenWindow(w.row, w.col, w.height, w.width, 112, 2, w.shadow, explode);
      stack.RemoveWindow();
      EXPECT_EQ(grid, before) << "explode " << explode;
    }
  }
}

}  // namespace
}  // namespace vemo
