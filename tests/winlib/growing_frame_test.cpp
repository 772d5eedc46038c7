#include "winlib/growing_frame.h"

#include <gtest/gtest.h>

#include "platform/core/cell_grid.h"
#include "platform/core/console.h"
#include "window_fixture.h"
#include "winlib/frame.h"

namespace vemo {
namespace {

struct GrowCase {
  Box window;
  std::vector<Box> boxes;
};

TEST(GrowingFrame, BoxesOpenFromTheCentreOutToTheWindow) {
  const GrowCase cases[] = {
      // Step 4: the columns open four at a time, the rows one.
      {{7, 15, 12, 50},
       {{12, 36, 2, 8},
        {11, 32, 4, 16},
        {10, 28, 6, 24},
        {9, 24, 8, 32},
        {8, 20, 10, 40},
        {7, 16, 12, 48},
        {7, 15, 12, 50}}},
      {{12, 30, 5, 20}, {{13, 36, 3, 8}, {12, 32, 5, 16}, {12, 30, 5, 20}}},
      // No wider than high: step 1, then only the rows go on opening.
      {{5, 10, 20, 10},
       {{14, 14, 2, 2},
        {13, 13, 4, 4},
        {12, 12, 6, 6},
        {11, 11, 8, 8},
        {10, 10, 10, 10},
        {9, 10, 12, 10},
        {8, 10, 14, 10},
        {7, 10, 16, 10},
        {6, 10, 18, 10},
        {5, 10, 20, 10}}},
      {{4, 4, 3, 3}, {{4, 4, 3, 3}}},
      // Shapes no caller opens still end, at the window itself.
      {{5, 5, 1, 1}, {{5, 5, 1, 1}}},
      {{5, 5, 0, 8}, {{5, 5, 0, 8}}},
      {{5, 5, -4, -4}, {{5, 5, -4, -4}}},
      {{5, 5, 4, 0}, {{6, 5, 2, 0}, {5, 5, 4, 0}}},
  };
  for (const GrowCase& c : cases) {
    const Box& w = c.window;
    EXPECT_EQ(GrowingFrameBoxes(w.row, w.col, w.height, w.width), c.boxes)
        << ::testing::PrintToString(w);
  }
}

using OpeningAnimation = testing::WindowTest;

// Each box is drawn over the one before and shown as its own frame; the
// shadow comes after the last.
TEST_F(OpeningAnimation, ShowsEveryBoxAsAFrameAndEndsAsTheWindowDrawnAtOnce) {
  const CellGrid before = grid;
  windows.OpenWindow(7, 15, 12, 50, 112, 2, 1, 1);

  const std::vector<Box> boxes = GrowingFrameBoxes(7, 15, 12, 50);
  ASSERT_EQ(shown.size(), boxes.size());
  CellGrid expected = before;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    DrawFrame(expected, boxes[i].row, boxes[i].col, boxes[i].height, boxes[i].width, 112, 2);
    EXPECT_EQ(shown[i], expected) << "frame " << i;
  }
  EXPECT_EQ(shown[0], before);  // the first box is too small to show

  CellGrid plain_grid = before;
  Console plain_console{plain_grid};
  WindowStack plain{plain_grid, plain_console, KeepShown()};
  plain.OpenWindow(7, 15, 12, 50, 112, 2, 1, 0);
  EXPECT_EQ(plain_grid, grid);
  EXPECT_EQ(shown.size(), boxes.size());  // no frames of its own
}

TEST_F(OpeningAnimation, OnlyExplodeOneAnimates) {
  for (int explode : {0, 2, -1}) windows.OpenWindow(5, 10, 10, 30, 112, 2, 1, explode);
  EXPECT_TRUE(shown.empty());
  windows.OpenWindow(5, 10, 3, 3, 112, 2, 0, 1);
  EXPECT_EQ(shown.size(), 1u);
}

// Without a present step the animation is drawn unseen and ends on the same
// screen.
TEST_F(OpeningAnimation, WithNoPresentStepEndsOnTheWindowUnseen) {
  const CellGrid before = grid;
  windows.OpenWindow(7, 15, 12, 50, 112, 2, 1, 1);

  CellGrid unseen_grid = before;
  Console unseen_console{unseen_grid};
  WindowStack unseen{unseen_grid, unseen_console};
  unseen.OpenWindow(7, 15, 12, 50, 112, 2, 1, 1);
  EXPECT_EQ(unseen_grid, grid);
  unseen.RemoveWindow();
  EXPECT_EQ(unseen_grid, before);
}

}  // namespace
}  // namespace vemo
