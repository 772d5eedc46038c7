// How an entry shows in the list window's text field: columns 14 to 72 of
// its row, the same 59 cells that edit mode and clearing use. Entries of up
// to 58 characters show whole and end by column 71. A longer one (only a
// file written by other means holds one) shows its first 58 characters and
// the mark in column 72 that more follows, so it never runs over the
// window's right frame (column 74) or its shadow; the entry itself stays
// whole.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vemo::list_field {

inline constexpr int kFirstCol = 14;
inline constexpr std::size_t kCells = 59;
// The longest text shown whole: it ends in column 71.
inline constexpr std::size_t kWholeText = 58;
// CP437 code 0x10, the right-pointing triangle: it points on along the
// line, and as a control code it is never typed into an entry.
inline constexpr char kMoreFollows = '\x10';

// The entry as the list shows it: at most 59 characters.
std::string Shown(std::string_view entry);

// The entry's end as edit mode shows it: its last 58 characters at most.
std::string_view LastPart(std::string_view entry);

}  // namespace vemo::list_field
