// Text in windows: centred lines in the current window, and colour
// attributes.
#include "winlib/window_text.h"

#include <cstdint>

#include "platform/core/attribute.h"
#include "winlib/cell_primitives.h"
#include "winlib/window_stack.h"

namespace vemo {

// With no window open there is no window to centre in, and entry 0 of the
// table describes none: the line is dropped rather than written at row 0
// around column 0.
void WPrint(WindowStack& windows, int rowOffset, std::string_view text) {
  const int n = windows.CurrentWindow();
  if (n == 0) return;
  const WindowRecord& w = windows.Record(n);
  QPRINTC(windows.grid(), w.TopRow + static_cast<std::int16_t>(rowOffset), w.LeftCol,
          w.LeftCol + w.Width, text, w.Attr);
}

// The colour numbers are 16-bit integers, like every number the window
// library takes.
std::int16_t ColorAttr(int fg, int bg) {
  return AttributeWord(static_cast<std::int16_t>(fg), static_cast<std::int16_t>(bg));
}

}  // namespace vemo
