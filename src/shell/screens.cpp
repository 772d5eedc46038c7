/*
 * Draws the title screen and then the main screen through the console and the window stack.
 * BuildMainScreen has to follow ShowTitleScreen, because it begins by removing the window left
 * open there. It leaves the menu and list windows open and records the list window and the
 * selected row in the session, where later commands and pointer moves find them.
 */
#include "shell/screens.h"

#include <array>
#include <string>

#include "commands/key_table.h"
#include "platform/core/platform.h"
#include "store/list_layout.h"
#include "store/task_store.h"
#include "winlib/cell_primitives.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace vemo {

namespace {

// The product word in block letters: six rows of 35 cells, each a full
// block (219) or a blank.
std::array<std::string, 6> BannerRows() {
  static constexpr const char* kArt[6] = {
      " ##     ##                         ", " ##     ##  #####  ### ###   ##### ",
      "  ##   ##  ##   ## ## ## ## ##   ##", "  ##   ##  ####### ## ## ## ##   ##",
      "   ## ##   ##      ## ## ## ##   ##", "    ###     #####  ## ## ##  ##### ",
  };
  std::array<std::string, 6> rows;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = kArt[i];
    for (char& c : rows[i])
      if (c == '#') c = '\xDB';
  }
  return rows;
}

constexpr const char* kCredits[3] = {
    "Written by the Vemo developers",  // row 21, from column 30
    "Licensed under the MIT License",  // row 22, from column 34
    "Copyright (c) 2026",              // row 23, from column 34
};

}  // namespace

void ShowTitleScreen(Session& session) {
  Console& console = session.console;
  WindowStack& windows = session.windows;

  QFILL(session.grid, 1, 1, 25, 80, 32, ColorAttr(7, 1));
  // Twelve rows from row 7 end at row 18, so the credits on rows 21 to 23 stand clear below the
  // window.
  windows.OpenWindow(7, 15, 12, 50, ColorAttr(0, 7), 2, 1, 1);
  const auto banner = BannerRows();
  for (int i = 0; i < 6; ++i) WPrint(windows, 1 + i, banner[static_cast<std::size_t>(i)]);
  WPrint(windows, 8, "Ver  1.01sw");
  WPrint(windows, 10, "Press any key to continue");
  console.SetColors(7, 1);
  console.Locate(21, 30);
  console.PrintLine(kCredits[0]);
  console.Locate(22, 34);
  console.PrintLine(kCredits[1]);
  console.Locate(23, 34);
  console.PrintLine(kCredits[2]);
  // The keystroke is left waiting: the main loop's first pass reads it.
  while (!session.keys.keyboard().KeyWaiting()) session.keys.WaitForInput();
}

void BuildMainScreen(Session& session) {
  Console& console = session.console;
  WindowStack& windows = session.windows;

  console.Clear();
  windows.RemoveWindow();  // the title window; the blue beneath comes back
  windows.OpenWindow(2, 6, 3, 69, ColorAttr(0, 7), 2, 1, 0);
  console.SetColors(0, 7);
  console.Locate(2, 26);
  console.PrintLine("[ Vemo - Ver 1.01sw - Menu ]");
  for (const KeyRow& item : kKeyTable) {
    // Column 0 marks keys that have no menu item.
    if (item.menu.col == 0) continue;
    console.Locate(kMenuRow, item.menu.col);
    console.PrintLine(std::string(item.menu.label));
  }
  // Fifteen rows from row 7 reach row 21; the frame takes two of them and leaves thirteen for
  // entries.
  windows.OpenWindow(7, 6, 15, 69, ColorAttr(0, 7), 2, 1, 0);
  // Must be read while the list window is the newest one opened.
  session.list_window = windows.CurrentWindow();
  console.Locate(7, 8);
  console.PrintLine("[ No.]");
  console.Locate(7, 20);
  console.PrintLine("[ Things to do ]");
  for (int n = 1; n <= TaskStore::kEntries; ++n) {
    // One-digit numbers start a column further right, so the colons of 9 and 10 line up.
    console.Locate(list_layout::RowOf(n),
                   n < 10 ? list_layout::kNumberCol + 1 : list_layout::kNumberCol);
    console.PrintLine(std::to_string(n) + ":");
  }
  // SelectRow erases the arrow at selected_row, so this has to match the row where the arrow is
  // first drawn.
  session.selected_row = list_layout::kFirstRow;
  console.Locate(session.selected_row, list_layout::kPointerCol);
  console.PrintLine("->");
}

}  // namespace vemo
