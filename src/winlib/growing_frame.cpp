#include "winlib/growing_frame.h"

#include <algorithm>

namespace vemo {

std::vector<Box> GrowingFrameBoxes(int row, int col, int height, int width) {
  if (height <= 0 || width < 0) return {Box{row, col, height, width}};
  // t and b are the box's top row and the row just below it, l and r its
  // left column and the column just right of it; all divisions truncate.
  int t = row + height / 2;
  int b = row + height - height / 2;
  int l = col + width / 2;
  int r = col + width - width / 2;
  const int step = std::min(width / height + 1, 4);
  std::vector<Box> boxes;
  do {
    if (row < t) t = t - 1;
    if (row + height > b) b = b + 1;
    if (col < l) l = l - step;
    if (col > l) l = col;
    if (col + width > r) r = r + step;
    if (col + width < r) r = col + width;
    boxes.push_back(Box{t, l, b - t, r - l});
  } while (!(l == col && r == col + width && t == row && b == row + height));
  return boxes;
}

}  // namespace vemo
