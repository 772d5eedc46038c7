#include "shell/app.h"

#include "commands/clear_entry.h"
#include "commands/edit_entry.h"
#include "commands/print_list.h"
#include "commands/show_help.h"
#include "platform/platform.h"
#include "shell/screens.h"
#include "shell/selection.h"

namespace vemo {

namespace {
constexpr int kTrapUp = 11;
constexpr int kTrapDown = 14;
constexpr char kEscape[] = "\x1b";

// What every command key does: the trap number and its handler. F5 is
// trapped by the main loop but has no handler, so it does nothing.
struct CommandBinding {
  int trap;
  void (*handler)(Session&);
};
constexpr CommandBinding kCommands[] = {
    {1, EditEntry},
    {2, ShowHelp},
    {3, PrintList},
    {4, ClearEntry},
};
}  // namespace

App::App(Platform& platform)
    : platform_(platform),
      windows_(platform, WindowStack::kTableBound, WindowStack::kBufferBound),
      recovery_(platform),
      store_(platform, recovery_),
      session_{platform, windows_, store_, recovery_} {}

int App::Run() {
  Console& console = platform_.console();
  console.SetColors(7, 0);
  console.Clear();
  console.HideFunctionKeyLine();
  try {
    StartUp();
    MainLoop();
  } catch (const StopRequested& stop) {
    // A terminal closed or a kill from outside: save exactly as Escape does.
    platform_.SetStopSignalsDeferred(true);
    Exit();
    return 128 + stop.signal_number;
  }
  Exit();
  return 0;
}

// Title screen, main screen, load; the restart point of the missing-file
// recovery is the title screen.
void App::StartUp() {
  for (;;) {
    try {
      ShowTitleScreen(session_);
      BuildMainScreen(session_);
      store_.SetFileName(TaskStore::kDefaultFileName);
      store_.LoadList();
      return;
    } catch (const PlatformError& error) {
      if (error.number() != kFileNotFound || recovery_.spent()) throw FatalError{error};
      // Create the file from the thirteen empty entries and start over. The
      // recovery is spent from here on: any later error ends the program.
      recovery_.Spend();
      store_.SaveList();
    }
  }
}

void App::BindCursorTraps() {
  KeyTraps& traps = platform_.traps();
  traps.Bind(kTrapUp, [this] { MoveUp(session_); });
  traps.Bind(kTrapDown, [this] { MoveDown(session_); });
}

void App::BindCommandTraps() {
  for (const CommandBinding& binding : kCommands)
    platform_.traps().Bind(binding.trap, [this, handler = binding.handler] { handler(session_); });
}

void App::MainLoop() {
  KeyTraps& traps = platform_.traps();
  Keyboard& keyboard = platform_.keyboard();
  for (;;) {
    // Presses remembered during the last pass are served right after their
    // trap is turned on, the up move before the down move.
    traps.TurnOn(kTrapUp);
    traps.Service();
    traps.TurnOn(kTrapDown);
    traps.Service();
    BindCursorTraps();
    traps.Service();
    traps.Hold(kTrapUp);
    traps.Service();
    traps.Hold(kTrapDown);
    traps.Service();
    platform_.console().SetColors(0, 7);
    traps.Service();
    for (int trap = 1; trap <= 5; ++trap) {
      traps.TurnOn(trap);
      traps.Service();
    }
    BindCommandTraps();
    traps.Service();
    const std::string key = keyboard.ReadKey();
    if (key == kEscape) return;
    // The loop never misses a press: when nothing is waiting it sleeps until
    // input arrives instead of spinning.
    if (key.empty()) platform_.WaitForInput();
  }
}

void App::Exit() {
  Console& console = platform_.console();
  console.SetColors(0, 7);
  store_.SaveList();
  console.SetColors(7, 0);
  console.Clear();
  platform_.terminal().Present(platform_.grid());
}

}  // namespace vemo
