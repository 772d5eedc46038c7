#include "shell/screens.h"

#include <string>

#include "platform/platform.h"

namespace vemo {

void ShowTitleScreen(Session& session) {
  Platform& platform = session.platform;
  Console& console = platform.console();
  console.SetColors(7, 1);
  console.Clear();
  console.Locate(12, 36);
  console.PrintLine("Vemo  1.01sw");
  console.Locate(17, 28);
  console.PrintLine("Press any key to continue");
  // The keystroke stays waiting: the main loop reads it.
  while (!platform.keyboard().KeyWaiting()) platform.WaitForInput();
}

void BuildMainScreen(Session& session) {
  Console& console = session.platform.console();
  console.Clear();
  console.SetColors(0, 7);
  for (int n = 1; n <= 13; ++n) {
    console.Locate(7 + n, n < 10 ? 11 : 10);
    console.PrintLine(std::to_string(n) + ":");
  }
  session.selected_row = Session::kFirstRow;
  console.Locate(session.selected_row, 8);
  console.PrintLine("->");
}

}  // namespace vemo
