#include "commands/show_help.h"

#include <string_view>

#include "commands/key_table.h"
#include "platform/core/console.h"
#include "platform/keys/key_traps.h"
#include "platform/keys/keyboard.h"
#include "winlib/window_stack.h"
#include "winlib/window_text.h"

namespace vemo {

namespace {

// The help window's key lines, each padded with blanks to 64 characters so
// that centring puts them all at column 8, a left-aligned block.
constexpr std::string_view kKeyLines[] = {
    "Use the <UP> and <DN> cursor keys to select an item to edit.    ",
    "Use the <F1> key to go into the EDIT mode. Press <CR> when done.",
    "Use the <F2> to view this help screen.                          ",
    "Use the <F3> to print your Vemo list to a printer.              ",
    "Use the <F4> to erase an item when the task is completed.       ",
    "Use the <ESC> to quit the program and return to DOS.            ",
};
static_assert([] {
  for (std::string_view line : kKeyLines)
    if (line.size() != 64) return false;
  return true;
}());

}  // namespace

void ShowHelp(Session& session) {
  SessionKeys& keys = session.keys;
  Console& console = session.console;
  WindowStack& windows = session.windows;

  for (Trap trap : kTrapsOffInHelp) keys.traps().TurnOff(trap);
  const ClicksMean clicks(session, ClickMeaning::kAnyKey);
  windows.OpenWindow(9, 6, 11, 69, ColorAttr(7, 5), 2, 1, 0);
  console.SetColors(7, 5);
  console.Locate(9, 36);
  console.PrintLine("[ Help ]");
  int offset = 2;
  for (std::string_view line : kKeyLines) WPrint(windows, offset++, line);
  WPrint(windows, 10, "[ Press any key to continue ]");
  console.SetColors(0, 7);
  keys.keyboard().ReadKey();  // a key typed while the window was drawn
  while (!keys.keyboard().KeyWaiting()) keys.WaitForInput();
  windows.RemoveWindow();
}

}  // namespace vemo
