// The window stack: framed, shadowed windows opened over a saved screen
// area and removed in reverse order, which puts the screen back cell for
// cell.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "platform/core/cell_grid.h"
#include "platform/core/console.h"

namespace vemo {

struct WindowRecord {
  std::int16_t TopRow = 0;
  std::int16_t Height = 0;
  std::int16_t LeftCol = 0;
  std::int16_t Width = 0;
  std::int16_t Attr = 0;
  std::int16_t FrameStyle = 0;
  std::int16_t ShadowSide = 0;
  float SaveStart = 0;  // a whole number: the first buffer cell of the saved area
};

class WindowStack {
 public:
  // The bounds the program starts with: table entries 0 to 30, buffer cells
  // 0 to 8000.
  static constexpr int kTableBound = 30;
  static constexpr int kBufferBound = 8000;

  // Shows the grid as it stands, as one step of the opening animation, and
  // waits out the step. Without one the animation is drawn but not shown.
  using PresentStep = std::function<void()>;

  // Windows are drawn on the grid; removing one when none is open says so
  // on the console.
  WindowStack(CellGrid& grid, Console& console, PresentStep present_step = {},
              int table_bound = kTableBound, int buffer_bound = kBufferBound);

  void OpenWindow(int row, int col, int height, int width, int attr, int style, int shadow,
                  int explode);
  void RemoveWindow();

  // The topmost open window's number, 0 when none is open.
  int CurrentWindow() const;
  // Entry n of the window table; a number outside the table reads as an
  // empty record.
  const WindowRecord& Record(int n) const;
  std::span<const std::uint16_t> ScreenSaveBuffer() const;
  // Whether open window n, its shadow included, covers the cell.
  bool Covers(int n, int row, int col) const;
  // The screen the windows are drawn on, for text written into them.
  CellGrid& grid() { return grid_; }

 private:
  // The rectangle a window saves: the window, and its shadow when it has one.
  struct Area {
    int row;
    int col;
    int rows;
    int cols;
  };
  static Area SavedArea(const WindowRecord& w);
  int BufferIndex(float save_start) const;
  void CastShadow(const WindowRecord& w);

  CellGrid& grid_;
  Console& console_;
  PresentStep present_step_;
  std::vector<WindowRecord> table_;
  std::vector<std::uint16_t> buffer_;
  float current_ = 0;  // whole numbers only; rounded where it indexes
};

}  // namespace vemo
