// What the commands work on: the screen, the keys, the window stack, the
// task store, the error recovery and the selected row, and for printing the
// printer and the clock. The shell owns all of them and hands this to every
// command; the files and the rest of the platform stay with the shell.
#pragma once

#include <cstdint>

#include "store/list_layout.h"

namespace vemo {

class CellGrid;
class Clock;
class Console;
class ErrorRecovery;
class Keyboard;
class KeyTraps;
class Platform;
class PrinterPort;
class TaskStore;
class WindowStack;

// What a mouse click means while a screen is up: the main screen's menu,
// entries and wheel; any key (the title screen, the help window); nothing
// (edit mode).
enum class ClickMeaning : std::uint8_t { kNothing, kAnyKey, kMainScreen };

// The keys as a command takes them: the queue, the traps, and the waits
// that serve the traps while nothing is typed.
class SessionKeys {
 public:
  explicit SessionKeys(Platform& platform) : platform_(platform) {}

  Keyboard& keyboard();
  KeyTraps& traps();
  // Shows the screen and sleeps until input or the timeout (-1: none).
  void WaitForInput(int timeout_ms = -1);
  // Waits the given time while serving the key traps.
  void Pause(std::int64_t milliseconds);

 private:
  Platform& platform_;
};

// What the print command takes besides the screen: the printer the page
// goes to and the clock its heading reads.
struct PrintContext {
  PrinterPort& printer;
  Clock& clock;
};

struct Session {
  CellGrid& grid;
  Console& console;
  SessionKeys keys;
  PrintContext print;
  WindowStack& windows;
  TaskStore& store;
  ErrorRecovery& recovery;
  // The pointer's screen row, a row of the list (store/list_layout.h).
  int selected_row = list_layout::kFirstRow;
  // The list window's number on the window stack; windows above it are the
  // commands' own.
  int list_window = 0;
  ClickMeaning clicks = ClickMeaning::kAnyKey;

  int SelectedEntry() const { return list_layout::EntryAt(selected_row); }
};

// Sets what clicks mean for as long as a command's screen is up.
class ClicksMean {
 public:
  ClicksMean(Session& session, ClickMeaning meaning) : session_(session), old_(session.clicks) {
    session.clicks = meaning;
  }
  ~ClicksMean() { session_.clicks = old_; }
  ClicksMean(const ClicksMean&) = delete;
  ClicksMean& operator=(const ClicksMean&) = delete;

 private:
  Session& session_;
  ClickMeaning old_;
};

}  // namespace vemo
