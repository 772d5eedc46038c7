// The window stack: framed, shadowed windows opened over a saved screen
// area and removed in reverse order, which puts the screen back cell for
// cell.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vemo {

class Platform;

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

  explicit WindowStack(Platform& platform, int table_bound = kTableBound,
                       int buffer_bound = kBufferBound);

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

 private:
  friend void WPrint(WindowStack& windows, int rowOffset, std::string_view text);

  // The rectangle a window saves: the window, and its shadow when it has one.
  struct Area {
    int row;
    int col;
    int rows;
    int cols;
  };
  static Area SavedArea(const WindowRecord& record);
  int BufferIndex(float save_start) const;
  void CastShadow(const WindowRecord& record);

  Platform& platform_;
  std::vector<WindowRecord> table_;
  std::vector<std::uint16_t> buffer_;
  float current_ = 0;  // whole numbers only; rounded where it indexes
};

}  // namespace vemo
