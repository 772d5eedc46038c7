// What the commands work on: the platform, the window stack, the task
// store, the error recovery and the selected row. The shell owns all of them and hands this
// to every command.
#pragma once

#include <cstdint>

#include "store/list_layout.h"

namespace vemo {

class Platform;
class TaskStore;
class ErrorRecovery;
class WindowStack;

// What a mouse click means while a screen is up: the main screen's menu,
// entries and wheel; any key (the title screen, the help window); nothing
// (edit mode).
enum class ClickMeaning : std::uint8_t { kNothing, kAnyKey, kMainScreen };

struct Session {
  Platform& platform;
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
