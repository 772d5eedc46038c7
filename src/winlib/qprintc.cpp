// QPRINTC: a text centred between two columns.
#include <cstdint>

#include "winlib/cell_primitives.h"

namespace vemo {

// The columns' low bytes are added as unsigned bytes, modulo 256: the
// centre of a span is computed in one byte. Screen columns keep the sum
// below 256 anyway.
// The text is not fitted into the span: a longer one starts left of it.
void QPRINTC(CellGrid& grid, int row, int left, int right, std::string_view text, int attr) {
  if (text.empty()) return;
  const int sum = ((left & 0xFF) + (right & 0xFF)) & 0xFF;
  const auto half_length = static_cast<std::int64_t>(text.size() / 2);
  const std::int64_t start = sum / 2 - half_length;
  if (start < 1) {
    // Only the bytes that reach column 1 can land on the row: skip the rest
    // here so that the column stays within an int for any text length.
    const auto skipped = static_cast<std::size_t>(1 - start);
    if (skipped >= text.size()) return;
    QPRINT(grid, row, 1, text.substr(skipped), attr);
    return;
  }
  QPRINT(grid, row, static_cast<int>(start), text, attr);
}

}  // namespace vemo
