// The growing-frame animation of a window's opening: the boxes it draws,
// from a box of zero or one row and column at the window's centre out to
// the window itself.
#pragma once

#include <ostream>
#include <vector>

namespace vemo {

struct Box {
  int row;
  int col;
  int height;
  int width;
  friend bool operator==(const Box&, const Box&) = default;
  friend void PrintTo(const Box& b, std::ostream* os) {
    *os << "(" << b.row << ", " << b.col << ", " << b.height << ", " << b.width << ")";
  }
};

// Every box the animation hands to DrawFrame, in order; the last is the
// window itself. Rows open by one at top and bottom per step, columns by
// width / height + 1 (at most 4) at left and right, each side stopping at
// the window's edge. A window of no rows or of negative width cannot grow
// (its edges would never be met), so it gets just the one box.
std::vector<Box> GrowingFrameBoxes(int row, int col, int height, int width);

}  // namespace vemo
