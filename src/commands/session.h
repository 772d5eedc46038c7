// What the commands work on: the platform, the window stack, the task
// store, the error recovery and the selected row. The shell owns all of them and hands this
// to every command.
#pragma once

namespace vemo {

class Platform;
class TaskStore;
class ErrorRecovery;
class WindowStack;

struct Session {
  static constexpr int kFirstRow = 8;   // entry 1's screen row
  static constexpr int kLastRow = 20;   // entry 13's screen row

  Platform& platform;
  WindowStack& windows;
  TaskStore& store;
  ErrorRecovery& recovery;
  // The pointer's screen row, 8 to 20; the selected entry is this minus 7.
  int selected_row = kFirstRow;
  // The list window's number on the window stack; windows above it are the
  // commands' own.
  int list_window = 0;

  int SelectedEntry() const { return selected_row - 7; }
};

}  // namespace vemo
