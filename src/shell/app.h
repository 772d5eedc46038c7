// The program's control flow: start-up, the main loop that keeps the key
// traps armed and watches for Escape, the way out, and the recovery that
// creates a missing data file and starts over at the title screen.
#pragma once

#include <optional>
#include <string>

#include "commands/session.h"
#include "platform/core/error_recovery.h"
#include "store/task_store.h"
#include "winlib/window_stack.h"

namespace vemo {

class Platform;

class App {
 public:
  explicit App(Platform& platform, std::string data_file = TaskStore::kDefaultFileName);

  // Runs the program to its end. Returns the exit status: 0 after Escape,
  // 128 + signal after a stop signal. A FatalError goes up to the caller,
  // which restores the terminal and reports it; the entries have been saved
  // by then where that could be done.
  int Run();

  Session& session() { return session_; }
  // What the program has to tell on stderr once the terminal is restored
  // (where the entries went when they could not go into the data file), in
  // plain words; empty when nothing.
  const std::string& exit_note() const { return exit_note_; }

 private:
  int RunToEnd();
  void SaveBeforeEnding(FatalError& fatal);
  void StartUp();
  void MainLoop();
  void WaitAtMainScreen();
  bool SaveForExit();
  std::optional<PlatformError> SaveForStopSignal();
  std::optional<PlatformError> SaveBesideTheChangedFile();
  void Exit();

  Platform& platform_;
  std::string data_file_;
  WindowStack windows_;  // created before anything else is drawn
  ErrorRecovery recovery_;
  TaskStore store_;
  Session session_;
  bool outside_change_shown_ = false;
  std::string exit_note_;
};

}  // namespace vemo
