// Where the list shows on the main screen. The list window's frame runs
// from column 6 to column 74, rows 7 to 21; each of the thirteen entries
// has a row of its own inside it:
//
//   column  8-9    the pointer "->" on the selected entry's row
//   column 10-12   the entry's number and a colon, " 1:" to "13:"
//   column 14-72   the entry's text field, 59 cells; text of up to 58
//                  characters shows whole and ends by column 71, a longer
//                  one shows its first 58 and the more-follows mark in 72
#pragma once

#include <cstddef>

namespace vemo::list_layout {

inline constexpr int kHeadingRow = 7;  // the list window's top frame, with the headings
inline constexpr int kFirstRow = 8;    // entry 1's screen row
inline constexpr int kLastRow = 20;    // entry 13's screen row

inline constexpr int kLeftFrameCol = 6;
inline constexpr int kRightFrameCol = 74;
inline constexpr int kPointerCol = 8;
inline constexpr int kNumberCol = 10;  // a one-digit number starts a column later
inline constexpr int kTextCol = 14;
inline constexpr std::size_t kFieldCells = 59;
// The longest text shown whole: it ends in column 71.
inline constexpr std::size_t kWholeText = 58;
inline constexpr int kLastTextCol = kTextCol + static_cast<int>(kWholeText) - 1;

// Entry n's screen row, and the entry on a row of the list.
constexpr int RowOf(int entry) { return kFirstRow + entry - 1; }
constexpr int EntryAt(int row) { return row - kFirstRow + 1; }

}  // namespace vemo::list_layout
