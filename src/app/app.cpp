#include "app/app.h"

#include <new>

#include "app/key_bindings.h"
#include "app/mouse_actions.h"
#include "app/save_failure.h"
#include "app/screens.h"
#include "app/selection.h"
#include "platform/core/platform.h"

namespace vemo {

App::App(Platform& platform, std::string data_file)
    : platform_(platform),
      data_file_(std::move(data_file)),
      windows_(platform.grid(), platform.console(), [&platform] { platform.PresentFrame(); }),
      recovery_([&platform](std::int64_t ms) { platform.Pause(ms); }),
      store_(
          platform.files(), platform.console(), [&platform] { platform.traps().Service(); },
          recovery_),
      session_{platform.grid(),
               platform.console(),
               SessionKeys(platform),
               {platform.printer(), platform.clock()},
               windows_,
               store_,
               recovery_} {
  platform.SetMouseRoute(
      [this](const MouseReport& report) { return KeyForClick(session_.clicks, report); });
}

int App::Run() {
  Console& console = platform_.console();
  console.SetColors(7, 0);
  console.Clear();
  console.HideFunctionKeyLine();
  return RunEndingOnError([this] {
    if (StartUp()) MainLoop();
    Exit();
    return 0;
  });
}

// The one handler of the error vocabulary: whatever ends the part early
// decides how the program ends. The save made for a stop signal may itself
// end on an error, which comes back here.
int App::RunEndingOnError(const std::function<int()>& part) {
  try {
    return part();
  } catch (...) {
    Ending ending = CurrentEnding();
    if (auto* stop = std::get_if<StopRequested>(&ending))
      return RunEndingOnError(
          [this, signal = stop->signal_number] { return EndAtStopSignal(signal); });
    return EndOnError(std::get<FatalError>(std::move(ending)));
  }
}

// A terminal closed or a kill from outside: save exactly as Escape does,
// once the entries are the file's. Nobody is left to see a message, so a
// failed save ends the program with its report.
int App::EndAtStopSignal(int signal_number) {
  platform_.SetStopSignalsDeferred(true);
  if (store_.loaded()) {
    platform_.console().SetColors(0, 7);
    if (auto failure = SaveForStopSignal()) return EndOnError(FatalError{*failure, During::kSave});
    Exit();
  }
  return 128 + signal_number;
}

int App::EndOnError(FatalError fatal) {
  SaveBeforeEnding(fatal);
  fatal_error_ = std::move(fatal);
  return 1;
}

// The program is ending on an error: the session's edits are written first,
// unless writing them is what failed, or the file was never loaded (the
// entries would put empty lines over a file that could not be read). The
// commands are shut off so none starts during this last save, and any error
// in it ends the save at once.
void App::SaveBeforeEnding(FatalError& fatal) {
  if (fatal.during_save() || !store_.loaded()) return;
  platform_.SetStopSignalsDeferred(true);
  for (Trap trap : kAllTraps) platform_.traps().TurnOff(trap);
  recovery_.Spend();
  // With the recovery spent, any failure comes back as a FatalError. One
  // that did not come from the write is the read-back after a save that
  // went through: the entries are saved.
  try {
    store_.SaveList();  // another program's change merged, as at Escape
    NoteTextsKeptAside(store_.TakeSaveMerge());
  } catch (const FatalError& again) {
    if (again.during_save() && KeepAfterAFailedSave(again.error)) fatal.unsaved = again.error;
  }
}

// Title screen, main screen, load; the restart point of the missing-file
// recovery is the title screen. False when the user quit at the title.
bool App::StartUp() {
  for (;;) {
    try {
      session_.clicks = ClickMeaning::kAnyKey;
      if (!TitleScreenLetsThrough()) return false;
      BuildMainScreen(session_);
      store_.SetFileName(data_file_);
      store_.LoadList();
      return true;
    } catch (const PlatformError& error) {
      if (error.number() != kFileNotFound || recovery_.spent()) throw;  // ends the program
      // Create the file from the thirteen empty entries and start over. The
      // recovery is spent from here on: any later error ends the program.
      recovery_.Spend();
      store_.SaveList();
    }
  }
}

// A terminal too small for the screen hides the title and drops every key
// but Escape, which ends the program at once: nothing is loaded yet, so
// nothing needs saving and the data file stays as it is.
bool App::TitleScreenLetsThrough() {
  platform_.SetKeyPassingNotice(key::kEscape, "Press Escape to quit.");
  ShowTitleScreen(session_);
  const bool quit = platform_.KeyPassedNotice();
  platform_.SetKeyPassingNotice(std::nullopt);
  return !quit;
}

void App::MainLoop() {
  KeyTraps& traps = platform_.traps();
  Keyboard& keyboard = platform_.keyboard();
  for (;;) {
    session_.clicks = ClickMeaning::kMainScreen;
    // Presses remembered during the last pass are served right after their
    // trap is turned on, the up move before the down move.
    for (Trap trap : kCursorTraps) {
      traps.TurnOn(trap);
      traps.Service();
    }
    BindTraps(traps, KeyGroup::kCursorTrap, session_);
    traps.Service();
    for (Trap trap : kCursorTraps) {
      traps.Hold(trap);
      traps.Service();
    }
    platform_.console().SetColors(0, 7);
    traps.Service();
    for (Trap trap : kCommandTraps) {
      traps.TurnOn(trap);  // F1 to F5, in turn
      traps.Service();
    }
    BindTraps(traps, KeyGroup::kCommandTrap, session_);
    traps.Service();
    // Another program's write shows here, on the main screen only: never
    // under an edit, the help or the printer's window.
    if (platform_.TakeListChange()) TakeOutsideChange();
    const std::optional<KeyEvent> key = keyboard.ReadKey();
    // The loop never misses a press: when nothing is waiting it sleeps until
    // input arrives instead of spinning.
    if (!key)
      WaitAtMainScreen();
    else if (ActOnReadKey(session_, *key, [this] { return SaveForExit(); }))
      return;
  }
}

// While the terminal is too small to show the screen, keys are dropped
// unhandled; at the main screen Escape still gets through, to save and quit.
void App::WaitAtMainScreen() {
  platform_.SetKeyPassingNotice(key::kEscape, "Press Escape to save and quit.");
  platform_.WaitForInput();
  platform_.SetKeyPassingNotice(std::nullopt);
}

void App::TakeOutsideChange() {
  try {
    ShowWhereTheMergePutTexts(store_.TakeOutsideChange());
  } catch (const PlatformError& error) {
    // The texts without a row could not be kept beside the list: the
    // change waits, and the save will not go over it either.
    ShowSaveFailure(session_, error);
  } catch (const std::bad_alloc&) {
    // Too little memory to read the new file: the entries here stay as
    // they are, and the save at Escape merges the change or says it failed.
  }
}

bool App::ShowWhereTheMergePutTexts(const TaskStore::OutsideChange& change) {
  if (change.placed.empty() && change.kept == 0) return false;
  ShowMergeNote(session_, MergeNoteLines(change.placed, change.kept_in, change.kept));
  platform_.console().SetColors(0, 7);
  return true;
}

// Escape saves once; when the save fails the user is told and the program
// goes on, so a full disk or a read-only file never traps the user in an
// endless retry and never costs the entries. The save merges a change
// another program made just before it; when that put texts elsewhere than
// their rows the user is shown where, and the next Escape quits.
bool App::SaveForExit() {
  platform_.console().SetColors(0, 7);
  platform_.SuspendListWatch();
  const std::optional<PlatformError> failure = store_.SaveListOnce();
  if (failure) {
    platform_.ResumeListWatch();
    ShowSaveFailure(session_, *failure);
    return false;
  }
  if (ShowWhereTheMergePutTexts(store_.TakeSaveMerge())) {
    platform_.ResumeListWatch();
    return false;
  }
  return true;
}

// The save merges another program's change as Escape's does, so it goes
// into the data file, and texts without a row are named on the way out. A
// save that cannot go to the data file (a full disk, the file swapped for
// a link) still puts the entries on disk, where the report says.
std::optional<PlatformError> App::SaveForStopSignal() {
  platform_.SuspendListWatch();
  const std::optional<PlatformError> failure = store_.SaveListOnce();
  if (!failure) {
    NoteTextsKeptAside(store_.TakeSaveMerge());
    return std::nullopt;
  }
  return KeepAfterAFailedSave(*failure);
}

void App::NoteTextsKeptAside(const TaskStore::OutsideChange& change) {
  if (change.kept == 0) return;
  exit_note_ = "the list was full: " + std::to_string(change.kept) +
               " task(s) another program added were written to " + change.kept_in;
}

std::optional<PlatformError> App::KeepAfterAFailedSave(const PlatformError& failure) {
  std::string where;
  if (store_.KeepElsewhereOnce(where)) return failure;
  const std::string why = failure.detail().empty() ? failure.what() : failure.detail();
  exit_note_ = why + "; the entries were written to " + where + " instead";
  return std::nullopt;
}

void App::Exit() {
  Console& console = platform_.console();
  console.SetColors(7, 0);
  console.Clear();
  platform_.Present();
}

}  // namespace vemo
