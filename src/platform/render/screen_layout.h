// Where the 80 x 25 screen goes on a terminal of a given size.
//
// A larger terminal shows it centred. An 80 x 24 terminal, the size many
// open at, shows rows 1 to 24: row 25 only ever holds background. Anything
// smaller gets a notice instead, while the program runs on; keys are then
// dropped unhandled (see Platform), as nobody can see what they would do.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/keys/key_event.h"

namespace vemo {

struct ScreenLayout {
  bool fits = false;
  int top = 0;   // terminal line of screen row 1 (0-based)
  int left = 0;  // terminal column of screen column 1 (0-based)
  int rows = 0;  // screen rows shown: 25, or 24 on a 24-line terminal
  // When it does not fit: the notice, its lines centred on the terminal.
  struct NoticeLine {
    int line = 0;
    int column = 0;
    std::string text;
    friend bool operator==(const NoticeLine&, const NoticeLine&) = default;
  };
  std::vector<NoticeLine> notice;
};

// hint, when not empty, is a sentence the notice adds below the size, a
// blank line apart where there is room: how to get out from where the
// program is. It is left out where it does not fit whole.
ScreenLayout LayoutFor(int lines, int cols, std::string_view hint = {});

// The notice's words wrapped to fit a terminal of this size, a size never
// broken: the full sentence where it fits (from 20 columns and 3 lines on),
// a shorter one where that does not, then only the size wanted, cut into
// pieces on the smallest terminals.
std::vector<std::string> NoticeText(int lines, int cols);

// Moves the report's terminal cell to the cell of the screen that the
// layout shows there; false when no screen cell is there.
bool ToScreenCell(const ScreenLayout& layout, MouseReport& report);

}  // namespace vemo
