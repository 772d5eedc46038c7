// Where the 80 x 25 screen goes on a terminal of a given size.
//
// A larger terminal shows it centred. An 80 x 24 terminal, the size many
// open at, shows rows 1 to 24: row 25 only ever holds background. Anything
// smaller gets a one-line notice instead, while the program runs on.
#pragma once

#include <string>

namespace vemo {

struct ScreenLayout {
  bool fits = false;
  int top = 0;         // terminal line of screen row 1 (0-based)
  int left = 0;        // terminal column of screen column 1 (0-based)
  int rows = 0;        // screen rows shown: 25, or 24 on a 24-line terminal
  std::string notice;  // when it does not fit, cut to the terminal width
};

ScreenLayout LayoutFor(int lines, int cols);

}  // namespace vemo
