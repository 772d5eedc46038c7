// The window stack: the window table, the current window number and the
// shared save buffer with its stack-like allocation.
//
// Like the primitives, OpenWindow checks none of its arguments and reports
// nothing; callers keep within the table, the buffer and the screen. What it
// does past those limits is only there so that no caller can corrupt
// memory:
// - more than 29 open windows: the table grows, so every window keeps its
//   record and open / remove pairs stay balanced;
// - a saved area that runs past the buffer's end (or, through the 16-bit
//   reservation below, starts before cell 0): the buffer does not grow; the
//   cells whose buffer elements lie outside it are not saved, and removing
//   the window leaves them as they were drawn;
// - a window partly off the screen saves, draws and restores only its cells
//   on the screen.
#include "winlib/window_stack.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "winlib/cell_primitives.h"
#include "winlib/frame.h"
#include "winlib/growing_frame.h"

namespace vemo {
namespace {

const WindowRecord kNoWindow{};

// The nearest whole number, halves away from zero. Written out rather than
// taken from <cmath>, whose lround would link the maths library into the
// program for this alone.
long long RoundToWhole(float value) {
  const double v = static_cast<double>(value);
  if (!(v > -9.0e18 && v < 9.0e18)) return v > 0 ? LLONG_MAX : LLONG_MIN;
  return static_cast<long long>(v < 0 ? v - 0.5 : v + 0.5);
}

std::int16_t Narrow(int value) { return static_cast<std::int16_t>(value); }

}  // namespace

WindowStack::WindowStack(CellGrid& grid, Console& console, PresentStep present_step,
                         int table_bound, int buffer_bound)
    : grid_(grid),
      console_(console),
      present_step_(std::move(present_step)),
      table_(static_cast<std::size_t>(std::max(table_bound, 1)) + 1),
      buffer_(static_cast<std::size_t>(std::max(buffer_bound, 0)) + 1) {}

int WindowStack::CurrentWindow() const { return static_cast<int>(RoundToWhole(current_)); }

const WindowRecord& WindowStack::Record(int n) const {
  if (n < 0 || static_cast<std::size_t>(n) >= table_.size()) return kNoWindow;
  return table_[static_cast<std::size_t>(n)];
}

std::span<const std::uint16_t> WindowStack::ScreenSaveBuffer() const { return buffer_; }

WindowStack::Area WindowStack::SavedArea(const WindowRecord& w) {
  switch (w.ShadowSide) {
    case 1: return {w.TopRow, w.LeftCol - 2, w.Height + 1, w.Width + 2};
    case 2: return {w.TopRow, w.LeftCol, w.Height + 1, w.Width + 2};
    default: return {w.TopRow, w.LeftCol, w.Height, w.Width};
  }
}

bool WindowStack::Covers(int n, int row, int col) const {
  if (n < 1 || n > CurrentWindow()) return false;
  const Area area = SavedArea(Record(n));
  return row >= area.row && row < area.row + area.rows && col >= area.col &&
         col < area.col + area.cols;
}

int WindowStack::BufferIndex(float save_start) const {
  return static_cast<int>(std::clamp<long long>(RoundToWhole(save_start), INT_MIN, INT_MAX));
}

void WindowStack::OpenWindow(int row, int col, int height, int width, int attr, int style,
                             int shadow, int explode) {
  const WindowRecord record{Narrow(row),  Narrow(height), Narrow(col),    Narrow(width),
                            Narrow(attr), Narrow(style),  Narrow(shadow), 0};
  const Area area = SavedArea(record);
  // Each window reserves twice its saved cells plus one. The doubling is the
  // program's 16-bit integer product: it wraps for areas of 16384 cells or
  // more, which no window on the screen comes near.
  const auto reservation = static_cast<std::int16_t>(2LL * area.rows * area.cols);

  current_ += 1;
  const auto n = static_cast<std::size_t>(CurrentWindow());
  if (table_.size() < n + 2) table_.resize(n + 2);
  table_[n + 1].SaveStart = table_[n].SaveStart + static_cast<float>(reservation) + 1;
  WindowRecord& entry = table_[n];
  const float save_start = entry.SaveStart;
  entry = record;
  entry.SaveStart = save_start;

  QSAVE(grid_, area.row, area.col, area.rows, area.cols, buffer_, BufferIndex(save_start));
  if (Narrow(explode) == 1) {
    // Each box is shown as its own frame; the terminal sets the pace.
    for (const Box& box :
         GrowingFrameBoxes(record.TopRow, record.LeftCol, record.Height, record.Width)) {
      DrawFrame(grid_, box.row, box.col, box.height, box.width, record.Attr, record.FrameStyle);
      if (present_step_) present_step_();
    }
  } else {
    DrawFrame(grid_, record.TopRow, record.LeftCol, record.Height, record.Width, record.Attr,
              record.FrameStyle);
  }
  CastShadow(record);
}

// Blank black cells two columns wide beside the window from its second row
// down, and one row high below it, shifted two columns toward the shadow side.
void WindowStack::CastShadow(const WindowRecord& w) {
  const int below = w.TopRow + w.Height;
  if (w.ShadowSide == 1) {
    QFILL(grid_, w.TopRow + 1, w.LeftCol - 2, w.Height - 1, 2, 32, 0);
    QFILL(grid_, below, w.LeftCol - 2, 1, w.Width, 32, 0);
  } else if (w.ShadowSide == 2) {
    QFILL(grid_, w.TopRow + 1, w.LeftCol + w.Width, w.Height - 1, 2, 32, 0);
    QFILL(grid_, below, w.LeftCol + 2, 1, w.Width, 32, 0);
  }
}

// The record stays as it is: a later window of the same number overwrites it.
void WindowStack::RemoveWindow() {
  const int n = CurrentWindow();
  if (n == 0) {
    console_.PrintLine("NO WINDOW TO REMOVE");
    return;
  }
  const WindowRecord& w = Record(n);
  const Area area = SavedArea(w);
  QREST(grid_, area.row, area.col, area.rows, area.cols, buffer_, BufferIndex(w.SaveStart));
  current_ -= 1;
}

}  // namespace vemo
