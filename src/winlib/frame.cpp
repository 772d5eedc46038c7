// DrawFrame: a box in one of five line styles, or a blank box.
#include "winlib/frame.h"

#include <array>
#include <cstdint>
#include <string>

#include "winlib/cell_primitives.h"

namespace vemo {
namespace {

// The eight characters of a style, in drawing order.
struct FrameChars {
  int top_left, top, top_right, left, right, bottom_left, bottom, bottom_right;
};

// Styles 1 to 5. Style 5 is the double line with a left-pointing triangle
// (17) in the top-left corner.
constexpr std::array<FrameChars, 5> kStyles = {{
    {218, 196, 191, 179, 179, 192, 196, 217},  // single line
    {201, 205, 187, 186, 186, 200, 205, 188},  // double line
    {214, 196, 183, 186, 186, 211, 196, 189},  // double sides, single top and bottom
    {213, 205, 184, 179, 179, 212, 205, 190},  // single sides, double top and bottom
    {17, 205, 187, 186, 186, 200, 205, 188},   // double line, triangle corner
}};

void Corner(CellGrid& grid, int row, int col, int ch, int attr) {
  const std::string text(1, static_cast<char>(ch));
  QPRINT(grid, row, col, text, attr);
}

}  // namespace

// A box of 2 rows or fewer, or 2 columns or fewer, is not drawn at all: the
// edges and the interior would need fills of no rows or no columns. The
// numbers are the window library's 16-bit integers, so every sum below fits.
void DrawFrame(CellGrid& grid, int row_arg, int col_arg, int height_arg, int width_arg, int attr,
               int style) {
  const int row = static_cast<std::int16_t>(row_arg);
  const int col = static_cast<std::int16_t>(col_arg);
  const int height = static_cast<std::int16_t>(height_arg);
  const int width = static_cast<std::int16_t>(width_arg);
  if (height <= 2 || width <= 2) return;
  if (style < 1 || style > static_cast<int>(kStyles.size())) {
    QFILL(grid, row, col, height, width, 32, attr);
    return;
  }
  const FrameChars& f = kStyles[static_cast<std::size_t>(style - 1)];
  const int bottom = row + height - 1;
  const int right = col + width - 1;
  Corner(grid, row, col, f.top_left, attr);
  QFILL(grid, row, col + 1, 1, width - 2, f.top, attr);
  Corner(grid, row, right, f.top_right, attr);
  QFILL(grid, row + 1, col, height - 2, 1, f.left, attr);
  QFILL(grid, row + 1, right, height - 2, 1, f.right, attr);
  Corner(grid, bottom, col, f.bottom_left, attr);
  QFILL(grid, bottom, col + 1, 1, width - 2, f.bottom, attr);
  Corner(grid, bottom, right, f.bottom_right, attr);
  QFILL(grid, row + 1, col + 1, height - 2, width - 2, 32, attr);
}

}  // namespace vemo
