// The program's control flow: start-up, the main loop that keeps the key
// traps armed and watches for Escape, the way out, and the recovery that
// creates a missing data file and starts over at the title screen.
#pragma once

#include <functional>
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
  // 128 + signal after a stop signal, 1 after an error that ended the
  // program (fatal_error() then says which, for the caller to report once
  // the terminal is restored; the entries have been saved by then where
  // that could be done). Running out of memory goes up to the caller.
  int Run();

  Session& session() { return session_; }
  // What the program has to tell on stderr once the terminal is restored
  // (where the entries went when they could not go into the data file), in
  // plain words; empty when nothing.
  const std::string& exit_note() const { return exit_note_; }
  const std::optional<FatalError>& fatal_error() const { return fatal_error_; }

 private:
  int RunEndingOnError(const std::function<int()>& part);
  int EndAtStopSignal(int signal_number);
  int EndOnError(FatalError fatal);
  void SaveBeforeEnding(FatalError& fatal);
  bool StartUp();
  bool TitleScreenLetsThrough();
  void MainLoop();
  void WaitAtMainScreen();
  void TakeOutsideChange();
  // The window for a merge that put texts elsewhere; false when none did.
  bool ShowWhereTheMergePutTexts(const TaskStore::OutsideChange& change);
  bool SaveForExit();
  std::optional<PlatformError> SaveForStopSignal();
  void NoteTextsKeptAside(const TaskStore::OutsideChange& change);
  // The entries to a file of the program's own after the data file could
  // not take them; the failure back when they could go nowhere.
  std::optional<PlatformError> KeepAfterAFailedSave(const PlatformError& failure);
  void Exit();

  Platform& platform_;
  std::string data_file_;
  WindowStack windows_;  // created before anything else is drawn
  ErrorRecovery recovery_;
  TaskStore store_;
  Session session_;
  std::string exit_note_;
  std::optional<FatalError> fatal_error_;
};

}  // namespace vemo
